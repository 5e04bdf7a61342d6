#pragma once

#include "common/Screen.h"

#include <QCoroTask>
#include <QStackedWidget>

namespace qv {

// The window's stack of screens: the top one shows; a finished screen is removed and
// deleted, and the one below shows again.
class ScreenStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit ScreenStack(QWidget *parent = nullptr);

    // The stack that holds `w` (or one of its ancestors); nullptr when there is none.
    static ScreenStack *of(QWidget *w);

    // Shows `screen` on top (the stack takes ownership) and resumes with its result when it
    // finishes. If the stack goes away first, the awaiting coroutine is never resumed.
    QCoro::Task<QVariant> push(Screen *screen);
    // push() for a screen whose result nobody needs.
    void open(Screen *screen);

    Screen *top() const;
};

} // namespace qv
