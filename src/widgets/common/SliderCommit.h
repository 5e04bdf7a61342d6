#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QSlider;

namespace qv {

// Decides when a slider's value goes to the device. A drag writes when released (or, with
// `writeWhileDragged`, at each step, as the latest-value writer allows); arrow keys, page keys
// and the wheel on the focused slider write once the user pauses (PauseMs) or leaves the
// control, so five steps are one write, not five. Until then `preview` gets each value.
// Also keeps the wheel over an unfocused slider for the page (guardWheel).
class SliderCommit : public QObject
{
    Q_OBJECT
public:
    using Write = std::function<void(int value)>;
    static constexpr int PauseMs = 400;

    SliderCommit(QSlider *slider, bool writeWhileDragged, Write preview, Write commit);

    // A value moved by keys or wheel is waiting for the pause: the screen keeps showing it.
    bool pending() const { return m_pause.isActive(); }

    static SliderCommit *of(QSlider *slider);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flush();

    QSlider *m_slider;
    bool m_writeWhileDragged;
    Write m_preview;
    Write m_commit;
    QTimer m_pause;
};

} // namespace qv
