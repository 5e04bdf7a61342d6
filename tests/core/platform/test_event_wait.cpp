// EventWait: a wait that ends once, whatever number of signals reach it, and resumes its coroutine
// only after the emission that woke it is over. (Awaiting such a signal through QCoro ran into a
// freed awaiter under AddressSanitizer when it fired twice, or together with the time limit.)
#include "RunTask.h"
#include "platform/EventWait.h"

#include <QCoroTask>
#include <QPointer>
#include <QTest>

using namespace qv;

namespace {

class Pinger : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ping();
};

// Waits for one ping; deletes the pinger as soon as it runs on, when told to.
QCoro::Task<bool> waitForPing(QPointer<Pinger> pinger, int timeoutMs, bool deletePinger)
{
    EventWait wait(timeoutMs);
    QObject::connect(pinger, &Pinger::ping, &wait, &EventWait::wake);
    const bool woken = co_await wait.ended();
    if (deletePinger)
        delete pinger.data();
    co_return woken;
}

} // namespace

class TestEventWait : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endsOnce_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("pings");        // emitted in one turn of the event loop
        QTest::addColumn<bool>("deletePinger"); // by the resumed coroutine
        QTest::addColumn<bool>("woken");
        QTest::newRow("one ping") << 10000 << 1 << false << true;
        QTest::newRow("three pings in one turn") << 10000 << 3 << false << true;
        QTest::newRow("ping and time limit in one turn") << 0 << 1 << false << true;
        QTest::newRow("time limit alone") << 0 << 0 << false << false;
        QTest::newRow("no time limit") << -1 << 2 << false << true;
        QTest::newRow("the woken side deletes the sender") << 10000 << 2 << true << true;
    }
    void endsOnce()
    {
        QFETCH(int, timeoutMs);
        QFETCH(int, pings);
        QFETCH(bool, deletePinger);
        QFETCH(bool, woken);
        QPointer<Pinger> pinger = new Pinger;
        // A second listener after the wait: the emission goes on after the wait was woken.
        int heard = 0;
        QCoro::Task<bool> task = waitForPing(pinger, timeoutMs, deletePinger);
        connect(pinger, &Pinger::ping, pinger, [&heard] { ++heard; });
        for (int i = 0; i < pings; ++i)
            Q_EMIT pinger->ping();
        QCOMPARE(heard, pings);
        QCOMPARE(qv::test::runTask(std::move(task), 10000), woken);
        QCOMPARE(pinger.isNull(), deletePinger);
        // Pings after the wait has gone reach nothing of it.
        if (pinger)
            Q_EMIT pinger->ping();
        QTest::qWait(20);
        delete pinger.data();
    }
};

QTEST_GUILESS_MAIN(TestEventWait)
#include "test_event_wait.moc"
