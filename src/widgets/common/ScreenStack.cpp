#include "common/ScreenStack.h"

#include "common/KeyboardAccess.h"
#include "common/LocaleProvider.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

#include <QCoroSignal>
#include <QPointer>

namespace qv {

ScreenStack::ScreenStack(QWidget *parent)
    : QStackedWidget(parent)
{
    LocaleProvider::install();
    KeyboardAccess::install();
    // Quits from every screen, as desktop tools do; closing the window ends the application.
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, this, [this] { window()->close(); });
}

ScreenStack *ScreenStack::of(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *stack = qobject_cast<ScreenStack *>(p))
            return stack;
    }
    return nullptr;
}

QCoro::Task<QVariant> ScreenStack::push(Screen *screen)
{
    QPointer<ScreenStack> self(this);
    QPointer<Screen> pushed(screen);
    // Where the keyboard was on the screen below: it is there again when this one closes.
    QWidget *focused = QApplication::focusWidget();
    QPointer<QWidget> previousFocus = focused && isAncestorOf(focused) ? focused : nullptr;
    addWidget(screen);
    setCurrentWidget(screen);
    screen->focusInitialControl();
    const QVariant result = co_await qCoro(screen, &Screen::finished);
    if (self && pushed) {
        removeWidget(pushed);
        pushed->deleteLater();
        if (count() > 0)
            setCurrentIndex(count() - 1);
        if (previousFocus && previousFocus->isVisible() && previousFocus->isEnabled())
            previousFocus->setFocus(Qt::OtherFocusReason);
        else if (Screen *below = top())
            below->focusInitialControl();
    }
    co_return result;
}

void ScreenStack::open(Screen *screen)
{
    // The task runs on by itself; its frame goes when the screen finishes.
    [[maybe_unused]] auto task = push(screen);
}

Screen *ScreenStack::top() const
{
    return qobject_cast<Screen *>(currentWidget());
}

} // namespace qv
