#include "common/ScreenStack.h"

#include "common/LocaleProvider.h"

#include <QCoroSignal>
#include <QPointer>

namespace qv {

ScreenStack::ScreenStack(QWidget *parent)
    : QStackedWidget(parent)
{
    LocaleProvider::install();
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
    addWidget(screen);
    setCurrentWidget(screen);
    screen->setFocus();
    const QVariant result = co_await qCoro(screen, &Screen::finished);
    if (self && pushed) {
        removeWidget(pushed);
        pushed->deleteLater();
        if (count() > 0)
            setCurrentIndex(count() - 1);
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
