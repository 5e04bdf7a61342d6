// The lock that keeps two programs off one port: another program's lock holds an exchange back
// for a bounded time and then fails it naming the holder; an operation's own hold keeps other
// programs out between its exchanges without holding back its own.
#include "ForeignPortLock.h"
#include "SimDevice.h"

#include "link/PortLock.h"
#include "link/PortQueue.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace qv;
using namespace qv::test;

class TestPortLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void busyPortFailsAfterTheWait_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the port's own name") << false;
        QTest::newRow("another name of the same port") << true;
    }
    void busyPortFailsAfterTheWait()
    {
        QFETCH(bool, throughLink);
        SimDevice sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QTemporaryDir dir;
        QString name = sim.portName();
        if (throughLink) {
            name = dir.filePath(QStringLiteral("ttyKeypad"));
            QVERIFY(QFile::link(sim.portName(), name));
        }
        ForeignPortLock other;
        QVERIFY(other.take(sim.portName()));

        QVERIFY(!QCoro::waitFor(SerialWrite(name, QStringLiteral("complete;"))));
        const LinkError error = lastPortError(name);
        QCOMPARE(error.kind, LinkError::Kind::PortBusy);
        QVERIFY(error.isFinal());
        QCOMPARE(describePortError(name, error), QStringLiteral("the port %1 is in use by otherprog, process 4242").arg(name));
        QCOMPARE(QCoro::waitFor(paramUpdateStr(PortHandle{name})), QString());
        QVERIFY(!PortQueue::isBusy(name));
        QTest::qWait(300);
        QCOMPARE(sim.receivedCommands(), QStringList());

        other.release();
        QVERIFY(QCoro::waitFor(SerialWrite(name, QStringLiteral("complete;"))));
        QVERIFY(sim.waitForCommands(1));
        QCOMPARE(sim.receivedCommands(), QStringList{QStringLiteral("complete;")});
    }

    // A lock given up while an exchange waits for it lets the exchange through.
    void waitEndsWhenTheLockIsGiven()
    {
        SimDevice sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        ForeignPortLock other;
        QVERIFY(other.take(sim.portName()));
        QTimer::singleShot(300, [&other] { other.release(); });
        QVERIFY(QCoro::waitFor(SerialWrite(sim.portName(), QStringLiteral("complete;"))));
        QVERIFY(sim.waitForCommands(1));
        QCOMPARE(sim.receivedCommands(), QStringList{QStringLiteral("complete;")});
    }

    // An operation's hold: its own exchanges go through the queue as ever, no other program gets
    // the port in between, and the file names this program while it lasts.
    void operationHoldKeepsOthersOut()
    {
        SimDevice sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString name = sim.portName();
        ForeignPortLock other;
        {
            const PortLock::Hold hold = QCoro::waitFor(PortLock::hold(name));
            QVERIFY(hold.held());
            QVERIFY(PortLock::holderOf(name).endsWith(QStringLiteral("process %1").arg(::getpid())));
            QVERIFY(QCoro::waitFor(SerialWrite(name, QStringLiteral("complete;"))));
            QVERIFY(!other.take(name)); // between two exchanges
            QVERIFY(QCoro::waitFor(SerialWrite(name, QStringLiteral("complete;"))));
            QVERIFY(!other.take(name));
        }
        QVERIFY(other.take(name));
        QCOMPARE(sim.receivedCommands(), QStringList(2, QStringLiteral("complete;")));
    }

    // A name that leads to another device by the time the hold ends gives back the lock it took
    // (the first device's), not the second's.
    void holdEndsOnTheLockItTook()
    {
        SimDevice first;
        SimDevice second;
        QVERIFY2(first.start() && second.start(), qPrintable(first.errorText() + second.errorText()));
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("ttyKeypad"));
        QVERIFY(QFile::link(first.portName(), name));
        ForeignPortLock other;
        {
            const PortLock::Hold hold = QCoro::waitFor(PortLock::hold(name));
            QVERIFY(hold.held());
            QVERIFY(QFile::remove(name) && QFile::link(second.portName(), name));
        }
        QVERIFY(other.take(first.portName()));
        QVERIFY(!PortLock::heldHere(first.portName()));
    }

    // A file left by a program that ended holds no lock: the system dropped it with the program.
    void fileOfAnEndedProgramIsNoLock()
    {
        SimDevice sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QFile file(PortLock::lockFilePath(sim.portName()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("99999 ended\n");
        file.close();
        QVERIFY(QCoro::waitFor(SerialWrite(sim.portName(), QStringLiteral("complete;"))));
        QVERIFY(sim.waitForCommands(1));
    }
};

QTEST_GUILESS_MAIN(TestPortLock)
#include "test_port_lock.moc"
