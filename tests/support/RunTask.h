#pragma once

#include <QCoroTask>
#include <QTest>

#include <exception>
#include <optional>
#include <utility>

namespace qv::test {

// Runs `task` to completion while the event loop turns, and hands back its result; an exception
// the task throws is thrown again here. A task that does not end within `timeoutMs` stops the
// test program, since there is no result to go on with.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs)
{
    std::optional<T> result;
    std::exception_ptr failure;
    // The lambda object is named and outlives the coroutine: its captures live in it.
    auto body = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    auto runner = body();
    if (!QTest::qWaitFor([&] { return result.has_value() || failure; }, timeoutMs))
        qFatal("the operation did not finish");
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

// The same for a task without a result; one that does not end in time fails the current test.
inline void runTask(QCoro::Task<void> task, int timeoutMs)
{
    bool done = false;
    std::exception_ptr failure;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto runner = body();
    QTRY_VERIFY_WITH_TIMEOUT(done, timeoutMs);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qv::test
