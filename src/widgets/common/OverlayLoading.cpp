#include "common/OverlayLoading.h"

#include "common/BusySpinner.h"
#include "common/TN.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qv {

OverlayLoading::OverlayLoading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overlayLoading"));
    setFocusPolicy(Qt::StrongFocus);

    auto *spinner = new BusySpinner(this, Qt::white, 4);
    spinner->setFixedSize(56, 56);
    // The same word in every language.
    auto *label = new TN(QStringLiteral("Processing..."), 25, QFont::Medium, Qt::white, this);
    label->setObjectName(QStringLiteral("overlayText"));

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void OverlayLoading::setLoading(bool loading)
{
    if (loading) {
        setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
    } else {
        hide();
    }
}

void OverlayLoading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x99));
}

bool OverlayLoading::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded && isVisible())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

bool OverlayLoading::event(QEvent *event)
{
    // Nothing below may be reached while busy: swallow every pointer, wheel and key event.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

bool OverlayLoading::focusNextPrevChild(bool)
{
    return true; // keep Tab from moving the focus to a control under the overlay
}

} // namespace qv
