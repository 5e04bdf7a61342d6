// qvtool against a port it must not write: a device of another model than --model names (refused
// before anything but "ready;" is sent), and a port another qvtool is using (a bounded wait, then
// one line naming that program).
#include "QvtoolRun.h"
#include "SimDevice.h"

#include "link/PortLock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

class TestQvtoolPortGuard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString macroFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("kiro-macro"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("qv-kiro\n1\n1\n0\nWrite Key => a") < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void anotherModelIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("macro write") << QStringList{"macro", "write", "--slot", "1", "@macro"};
        QTest::newRow("stick default") << QStringList{"stick", "default"};
        QTest::newRow("set") << QStringList{"set", "mode", "Mouse"};
        QTest::newRow("set-key") << QStringList{"set-key", "--slot", "1", "a"};
        QTest::newRow("clear-keys") << QStringList{"clear-keys", "--yes"};
        QTest::newRow("restore") << QStringList{"restore", "@dir"};
        QTest::newRow("read") << QStringList{"read", "--channel", "1"};
    }
    // --model qv-kiro on a Ravo: exit 2, one line, and the Ravo heard nothing but "ready;".
    void anotherModelIsRefused()
    {
        QFETCH(QStringList, args);
        SimDevice ravo(QStringLiteral("qv-ravo"));
        QVERIFY2(ravo.start(), qPrintable(ravo.errorText()));
        args.replaceInStrings(QStringLiteral("@macro"), macroFile());
        args.replaceInStrings(QStringLiteral("@dir"), m_dir.path());
        const QString command = args.at(0) == QLatin1String("macro") ? QStringLiteral("macro write") : args.at(0);
        args << QStringList{"--port", ravo.portName(), "--model", "qv-kiro"};

        const QvtoolRun run = runQvtoolOnDevice(args);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("qvtool %1: the device on %2 is qv-ravo, not qv-kiro; nothing was sent")
                              .arg(command, ravo.portName()));
        QCOMPARE(ravo.receivedCommands(), QStringList{QStringLiteral("ready;")});
    }

    // One qvtool backs up a Ravo (ten channels: it holds the port a while); a second one asked
    // to identify the same device waits its bounded time, then says in one line who has the
    // port. Once the first is gone, so is its lock.
    void secondProgramWaitsThenFails()
    {
        SimDevice ravo(QStringLiteral("qv-ravo"));
        QVERIFY2(ravo.start(), qPrintable(ravo.errorText()));
        const QString port = ravo.portName();
        QProcess first;
        first.start(qEnvironmentVariable("QV_QVTOOL_BINARY"),
                    {"backup", "--port", port, "--model", "qv-ravo", m_dir.filePath(QStringLiteral("held"))});
        QVERIFY(first.waitForStarted());
        const QString holder = QStringLiteral("qvtool, process %1").arg(first.processId());
        // The first holds the port for its whole backup once it has begun reading channels.
        QTRY_VERIFY_WITH_TIMEOUT(ravo.receivedCommands().contains(QStringLiteral("channel01;")), 60000);
        QCOMPARE(PortLock::holderOf(port), holder);

        const QvtoolRun second = runQvtoolOnDevice({"identify", "--port", port});
        QCOMPARE(second.exitCode, 1);
        QCOMPARE(second.out, QString());
        QCOMPARE(second.err, QStringLiteral("qvtool identify: the port %1 is in use by %2").arg(port, holder));
        QCOMPARE(first.state(), QProcess::Running); // the wait ended on its own bound

        first.kill();
        QVERIFY(first.waitForFinished());
        const QvtoolRun third = runQvtoolOnDevice({"ask-text", "--port", port});
        QCOMPARE(third.exitCode, 0);
        QCOMPARE(third.out, QStringLiteral("QV-Ravo"));
    }
};

QTEST_GUILESS_MAIN(TestQvtoolPortGuard)
#include "test_qvtool_port_guard.moc"
