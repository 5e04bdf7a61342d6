#pragma once

#include <QPixmap>
#include <QWidget>

namespace qv {

// The logo at the top of the home screen. It counts taps for as long as it lives; from the
// tenth tap on, every tap asks for the record editor. Nothing on screen tells of this.
class QvLogo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTapsToOpen = 10;

    explicit QvLogo(QWidget *parent = nullptr);

    int taps() const { return m_taps; }

Q_SIGNALS:
    void recordEditorRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Scaled for the screen it is painted on, once per device pixel ratio, so it is sharp at
    // every scale factor and the repaints copy pixels instead of scaling them.
    QPixmap m_shown;
    int m_taps = 0;
};

} // namespace qv
