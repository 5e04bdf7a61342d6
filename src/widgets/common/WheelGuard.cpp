#include "common/WheelGuard.h"

#include <QEvent>
#include <QWidget>

namespace qv {

namespace {

class WheelFilter : public QObject
{
public:
    WheelFilter(bool evenWithFocus, QObject *parent)
        : QObject(parent)
        , m_evenWithFocus(evenWithFocus)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (!m_evenWithFocus && control->hasFocus())
            return false;
        // Ignored and not delivered: Qt passes it on to the parent, the scrolling page.
        event->ignore();
        return true;
    }

private:
    bool m_evenWithFocus;
};

} // namespace

void guardWheel(QWidget *control, bool evenWithFocus)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelFilter(evenWithFocus, control));
}

} // namespace qv
