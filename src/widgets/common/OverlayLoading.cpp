#include "common/OverlayLoading.h"

#include "common/AppFont.h"
#include "common/BusySpinner.h"
#include "common/TN.h"
#include "common/Theme.h"

#include "common/Screen.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qv {

OverlayLoading::OverlayLoading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overlayLoading"));
    setFocusPolicy(Qt::StrongFocus);
    // It holds the focus while busy: a screen reader says what goes on.
    setAccessibleName(QStringLiteral("Processing..."));

    auto *spinner = new BusySpinner(this, Qt::white, 4);
    spinner->setFixedSize(56, 56);
    // The same word in every language.
    auto *label = new TN(QStringLiteral("Processing..."), 25, QFont::Medium, Qt::white, this);
    label->setObjectName(QStringLiteral("overlayText"));

    m_step = new TN(QString(), 16, QFont::Medium, Qt::white, this);
    m_step->setObjectName(QStringLiteral("overlayStep"));
    m_step->hide();

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("overlayProgress"));
    m_progress->setFixedSize(320, 22);
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setFont(AppFont::font(13, QFont::Medium));
    m_progress->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(m_step, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void OverlayLoading::setLoading(bool loading)
{
    if (loading) {
        setGeometry(parentWidget()->rect());
        QWidget *focused = QApplication::focusWidget();
        if (focused != this)
            m_returnFocus = focused && parentWidget()->isAncestorOf(focused) ? focused : nullptr;
        show();
        raise();
        setFocus(Qt::OtherFocusReason);
    } else {
        // The keyboard goes back where it was (or to the screen's first control), not to
        // whatever follows the overlay in Tab order.
        if (hasFocus()) {
            if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
                m_returnFocus->setFocus(Qt::OtherFocusReason);
            else if (auto *screen = qobject_cast<Screen *>(parentWidget()))
                screen->focusInitialControl();
        }
        hide();
        setProgress(0, 0); // the next operation starts without the last one's count
        setStep(QString());
    }
}

void OverlayLoading::setProgress(int done, int total)
{
    if (total <= 0) {
        m_progress->hide();
        return;
    }
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_progress->setRange(0, total);
    m_progress->setValue(qBound(0, done, total));
    showProgress();
}

void OverlayLoading::setPercent(int percent)
{
    if (percent < 0) {
        m_progress->hide();
        return;
    }
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->setRange(0, 100);
    m_progress->setValue(qMin(percent, 100));
    showProgress();
}

void OverlayLoading::setStep(const QString &step)
{
    m_step->setText(step);
    m_step->setVisible(!step.isEmpty());
}

QString OverlayLoading::step() const
{
    return m_step->text();
}

void OverlayLoading::showProgress()
{
    // Styled when first shown: a style sheet set at construction would bring Qt's style sheet
    // machinery into the app's start, where the home screen's overlay never shows a bar.
    if (m_progress->styleSheet().isEmpty()) {
        m_progress->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,40); color: white;"
                                                 " border: 1px solid rgba(255,255,255,160); border-radius: 11px; }"
                                                 "QProgressBar::chunk { background: %1; border-radius: 10px; }")
                                      .arg(Theme::lightBlue.name()));
    }
    m_progress->show();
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
