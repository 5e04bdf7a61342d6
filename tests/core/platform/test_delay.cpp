/*
 * Checks that waitMs suspends a coroutine without blocking the event loop, and that a
 * RecordingDelaySource, once constructed, notes the waits and lets them end at once.
 */
#include "RecordingDelaySource.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace qv;

class TestDelay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void realWaitKeepsTheEventLoopTurning()
    {
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(5);
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        // The lambda stays alive while its coroutine runs: captures live in the lambda object.
        auto body = [&]() -> QCoro::Task<void> {
            co_await waitMs(120);
            done = true;
        };
        auto task = body();
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        // Ten milliseconds of slack allow for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= 110);
        QVERIFY(ticks > 3);
    }

    void recordingSourceRecordsAndSkips()
    {
        test::RecordingDelaySource recorder;
        bool done = false;
        auto body = [&]() -> QCoro::Task<void> {
            co_await waitMs(1000);
            co_await waitMs(5);
            done = true;
        };
        auto task = body();
        // The limit is below the first wait of 1000 ms, so real waiting would fail here.
        QTRY_VERIFY_WITH_TIMEOUT(done, 500);
        QCOMPARE(recorder.waits, (QList<int>{1000, 5}));
    }
};

QTEST_GUILESS_MAIN(TestDelay)
#include "test_delay.moc"
