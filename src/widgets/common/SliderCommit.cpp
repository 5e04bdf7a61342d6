/*
 * Turns a slider's value changes into previews and commits. A change with the handle down is
 * handled at once, while any other change starts a timer that commits when it runs out, or earlier
 * when the slider loses focus or is hidden.
 */
#include "common/SliderCommit.h"

#include "common/WheelGuard.h"

#include <QEvent>
#include <QSlider>

namespace qv {

// `preview` may be empty, but `commit` is called unchecked and must be callable. The slider owns
// this object.
SliderCommit::SliderCommit(QSlider *slider, bool writeWhileDragged, Write preview, Write commit)
    : QObject(slider)
    , m_slider(slider)
    , m_writeWhileDragged(writeWhileDragged)
    , m_preview(std::move(preview))
    , m_commit(std::move(commit))
{
    setObjectName(QStringLiteral("sliderCommit"));
    guardWheel(slider);
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] { m_commit(m_slider->value()); });
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_slider->isSliderDown()) {
            if (m_writeWhileDragged)
                m_commit(value);
            else if (m_preview)
                m_preview(value);
            return;
        }
        if (m_preview)
            m_preview(value);
        // Starting a running timer begins the wait again: five key presses 100 ms apart commit
        // once, 400 ms after the fifth.
        m_pause.start();
    });
    connect(slider, &QSlider::sliderReleased, this, [this] {
        m_pause.stop();
        if (!m_writeWhileDragged)
            m_commit(m_slider->value());
    });
    slider->installEventFilter(this);
}

SliderCommit *SliderCommit::of(QSlider *slider)
{
    return slider->findChild<SliderCommit *>(QStringLiteral("sliderCommit"), Qt::FindDirectChildrenOnly);
}

bool SliderCommit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        flush();
    return QObject::eventFilter(watched, event);
}

void SliderCommit::flush()
{
    // With nothing waiting, leaving the slider writes nothing.
    if (!m_pause.isActive())
        return;
    m_pause.stop();
    m_commit(m_slider->value());
}

} // namespace qv
