#pragma once

#include <QVariant>
#include <QWidget>

namespace qv {

// A full-window screen. Screens open on top of each other through ScreenStack and hand a
// result to the screen that opened them when they finish.
class Screen : public QWidget
{
    Q_OBJECT
public:
    explicit Screen(QWidget *parent = nullptr);

    // Closes the screen and hands `result` to its opener; an invalid QVariant means
    // "nothing" (Cancel, back). Only the first call counts.
    void finish(QVariant result = {});
    bool isFinished() const { return m_finished; }

    // The control that takes the keyboard focus when the screen opens: by default the first one
    // in Tab order, past the title bar's back control (Escape does what it does). nullptr when
    // the screen has none.
    virtual QWidget *initialFocus() const;
    // Gives that control the focus (the screen itself when there is none).
    void focusInitialControl();

Q_SIGNALS:
    void finished(const QVariant &result);

protected:
    // Puts every text of the screen in the current locale. Called on a change of language;
    // a screen calls it once itself when it has built its widgets.
    virtual void retranslate() {}
    void changeEvent(QEvent *event) override;

private:
    bool m_finished = false;
};

} // namespace qv
