#pragma once

#include <QPointer>
#include <QWidget>

namespace qv {

// The ring around the control that has the keyboard focus: one thin widget laid over the
// control's parent, just outside the control, in the tool's colours (a white inner line and a
// blue outer one, so it shows on the white cards, the blue home panel and the coloured keys
// alike). It follows the control when it moves, resizes or hides. Painted by hand, with no
// style sheet, so the home screen's start stays as light as it is.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    // How far the ring stands out of the control.
    static constexpr int Gap = 3;
    // A control that is drawn round sets this property to true, and its ring is round too.
    static constexpr const char *RoundProperty = "qvRoundFocusRing";

    explicit FocusRing(QWidget *target);

    QWidget *target() const { return m_target; }
    // Places the ring again (the control moved, resized or changed its visibility).
    void follow();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_target;
};

} // namespace qv
