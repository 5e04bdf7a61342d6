// The link against the device simulator on a pseudo-terminal, in real time.
#include "SimDevice.h"
#include "link/LinkConsole.h"
#include "link/SerialOps.h"
#include "link/TransportFactory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTest>

#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace qv;
using qv::test::SimDevice;

namespace {

// The rate the port was last configured at, read back from the terminal.
speed_t configuredSpeed(const QString &port)
{
    const int fd = ::open(port.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::close(fd);
    return ::cfgetospeed(&tio);
}

} // namespace

class TestLinkSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The exact bytes reach the device, in order, and the answers come back; the port survives
    // many open/close cycles.
    void exchangesReachTheDevice()
    {
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();
        const PortHandle handle{port};

        QCOMPARE(QCoro::waitFor(paramUpdateStr(handle)), QStringLiteral("QV-Kiro"));
        QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("version;"))), 30);
        QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("direction;"))), 0);
        QVERIFY(QCoro::waitFor(SerialWriteCheck(0, port, QStringLiteral("240097;"), 1)));
        QVERIFY(QCoro::waitFor(SerialWriteCheck(0, port, QStringLiteral("290129;"), 1)));
        QVERIFY(QCoro::waitFor(SerialWrite(port, QStringLiteral("complete;"))));
        QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("keyboard"))), 0);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("version"))), 30);

        QStringList expected{"ready;", "version;", "direction;", "240097;", "290129;", "complete;", "keyboard"};
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("version");
        QVERIFY(sim.waitForCommands(expected.size()));
        QCOMPARE(sim.receivedCommands(), expected);
        QCOMPARE(sim.cells().value(240), 97);
        QCOMPARE(sim.cells().value(290), 129);
    }

    // Exchanges begun together on one port reach the device one after the other, in order.
    void exchangesBegunTogether()
    {
        SimDevice sim(QStringLiteral("qv-tarn"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();
        QCoro::Task<bool> write = SerialWriteCheck(0, port, QStringLiteral("100004;"));
        QCoro::Task<int> ask = paramUpdate(PortHandle{port}, QStringLiteral("version;"));
        QCoro::Task<bool> complete = SerialWrite(port, QStringLiteral("complete;"));
        QVERIFY(QCoro::waitFor(complete));
        QVERIFY(QCoro::waitFor(write));
        QCOMPARE(QCoro::waitFor(ask), 5);
        QVERIFY(sim.waitForCommands(3));
        QCOMPARE(sim.receivedCommands(), (QStringList{"100004;", "version;", "complete;"}));
        QCOMPARE(sim.cells().value(100), 4);
    }

    // The simulator's answers to the single-value requests follow its options.
    void simulatorAnswers_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("answer");
        QTest::newRow("fixed stick X") << "qv-kiro" << QStringList{"--stick", "fixed:600,700"} << "xSTK;" << 600;
        QTest::newRow("fixed stick Y") << "qv-kiro" << QStringList{"--stick", "fixed:600,700"} << "ySTK;" << 700;
        QTest::newRow("flipped build") << "qv-morv" << QStringList{"--direction", "1"} << "direction;" << 1;
        QTest::newRow("old firmware") << "qv-tarn" << QStringList{"--version", "3"} << "version" << 3;
        QTest::newRow("Ravo release wait") << "qv-ravo" << QStringList{} << "releaseWait" << 10;
        QTest::newRow("Ravo layout from memory") << "qv-ravo" << QStringList{"--memory", "@"} << "keyboard" << 2;
        QTest::newRow("late answer") << "qv-vell" << QStringList{"--delay", "300"} << "version;" << 5;
    }

    void simulatorAnswers()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, args);
        QFETCH(QString, request);
        QFETCH(int, answer);
        QTemporaryDir dir;
        QFile memory(dir.filePath(QStringLiteral("memory.json")));
        QVERIFY(memory.open(QIODevice::WriteOnly));
        memory.write(R"({"cells": {"0004": 2}})");
        memory.close();
        args.replaceInStrings(QStringLiteral("@"), memory.fileName());
        SimDevice sim(model, args);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{sim.portName()}, request)), answer);
    }

    // A dump arrives in chunks; joined, it holds every line of the channel.
    void dumpArrivesInChunks_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QString>("line");
        QTest::newRow("Kiro channel B") << "qv-kiro" << "read200;" << R"({"240": 97, "540": 129})" << "24097";
        // Ravo reports a main slot as the whole code, function flag included (96 + 256).
        QTest::newRow("Ravo channel 10") << "qv-ravo" << "channel10;" << R"({"1941": 96, "6941": 1})" << "1941352";
    }

    void dumpArrivesInChunks()
    {
        QFETCH(QString, model);
        QFETCH(QString, request);
        QFETCH(QString, memory);
        QFETCH(QString, line);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("memory.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(memory.toUtf8());
        file.close();
        SimDevice sim(model, {QStringLiteral("--memory"), file.fileName()});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));

        QStringList chunks;
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(deviceDataFetch(PortHandle{sim.portName()}, request, [&](const QString &chunk) { chunks << chunk; }));
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(chunks.size() > 1, qPrintable(QString::number(chunks.size())));
        const QStringList lines = chunks.join(QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(line), qPrintable(lines.mid(0, 8).join(QLatin1Char(' '))));
        QVERIFY(lines.size() > 100);
        QCOMPARE(sim.receivedCommands(), QStringList{request});
    }

    // A silent device: the dump returns after about 3.1 s without calling the handler, and an
    // integer read gives up after its time limit.
    void silentDevice()
    {
        SimDevice sim(QStringLiteral("qv-morv"), {QStringLiteral("--silent")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        bool called = false;
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(deviceDataFetch(PortHandle{sim.portName()}, QStringLiteral("read100;"), [&](const QString &) { called = true; }));
        const qint64 fetchMs = clock.elapsed();
        QVERIFY(!called);
        QVERIFY2(fetchMs >= 3000 && fetchMs < 15000, qPrintable(QString::number(fetchMs)));

        clock.restart();
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{sim.portName()}, QStringLiteral("version;"))), NoAnswer);
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(QCoro::waitFor(paramUpdateStr(PortHandle{sim.portName()})), QString());
        QVERIFY(sim.waitForCommands(3));
        QCOMPARE(sim.receivedCommands(), (QStringList{"read100;", "version;", "ready;"}));
    }

    // An answer is read whole: halves 20 ms apart (a USB link handing one answer over in two
    // transfers) make one answer; bytes 250 ms apart are as many silences, and the first byte
    // stands alone. Either way the rest of a reply never reaches the next exchange.
    void answerInPieces_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("model");
        QTest::newRow("halves 20 ms apart") << QStringList{"--split-answers", "--chunk-gap", "20"} << 42 << "QV-Kiro";
        QTest::newRow("bytes 250 ms apart") << QStringList{"--split-bytes", "--chunk-gap", "250"} << 4 << "Q";
    }

    void answerInPieces()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, version);
        QFETCH(QString, model);
        SimDevice sim(QStringLiteral("qv-kiro"), simArgs + QStringList{QStringLiteral("--version"), QStringLiteral("42")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const PortHandle handle{sim.portName()};
        QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("version;"))), version);
        QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("direction;"))), 0);
        QCOMPARE(QCoro::waitFor(paramUpdateStr(handle)), model);
    }

    // The end of a dump still going out (a slow device that does not see the port being opened)
    // is read by the next request; asked again at once, as a channel read does after an answer
    // that is no number, the request without ";" must not run into the next one at the device.
    void staleReplyDoesNotMergeRequests()
    {
        // The dump starts 3 s late, just before the tool's 3.1 s of fetching end, and then takes
        // about 200 ms.
        SimDevice sim(QStringLiteral("qv-kiro"), {QStringLiteral("--keep-replies"), QStringLiteral("--delay"),
                                                  QStringLiteral("3000"), QStringLiteral("--chunk-gap"), QStringLiteral("5")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const PortHandle handle{sim.portName()};
        QCoro::waitFor(deviceDataFetch(handle, QStringLiteral("read100;"), [](const QString &) {}));
        // Whatever the stale lines read as, and whether the late answer comes in time.
        QCoro::waitFor(paramUpdate(handle, QStringLiteral("version")));
        QCoro::waitFor(paramUpdate(handle, QStringLiteral("version")));
        sim.waitForCommands(3); // merged requests are two commands: the comparison shows them
        QCOMPARE(sim.receivedCommands(), (QStringList{"read100;", "version", "version"}));
    }

    // A device still writing its memory when a request without ";" comes answers late, and the
    // request is asked again a second later: the two are two commands at the device, however
    // long the simulator took to get to them, and the second is answered.
    void requestsAskedWhileTheDeviceIsBusyStayApart()
    {
        SimDevice sim(QStringLiteral("qv-vell"), {QStringLiteral("--busy"), QStringLiteral("1600"),
                                                  QStringLiteral("--version"), QStringLiteral("25")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const PortHandle handle{sim.portName()};
        QVERIFY(QCoro::waitFor(SerialWriteCheck(0, sim.portName(), QStringLiteral("1000;"))));
        QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("version"))), NoAnswer);
        QCOMPARE(QCoro::waitFor(paramUpdate(handle, QStringLiteral("version"))), 25);
        QCOMPARE(sim.commandsBeforeMarker(), (QStringList{"1000;", "version", "version"}));
    }

    // A port nobody reads takes a few kilobytes, then nothing: a long command fails instead of
    // being reported sent. The simulator reads it whole.
    void longCommandIsWrittenWholeOrFails()
    {
        const QString command = QString(100000, QLatin1Char('7')) + QLatin1Char(';');
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QVERIFY(QCoro::waitFor(SerialWrite(sim.portName(), command)));
        QVERIFY(sim.waitForCommands(1));
        QCOMPARE(sim.receivedCommands(), QStringList{command});
        // Far quicker than the line would carry it: the next exchange still finds the line free.
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{sim.portName()}, QStringLiteral("version"))), 30);

        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QString unread = QString::fromLocal8Bit(::ptsname(master));
        QStringList console;
        setLinkConsoleSink([&](const QString &line) { console << line; });
        const bool written = QCoro::waitFor(SerialWrite(unread, command));
        setLinkConsoleSink({});
        ::close(master);
        QVERIFY(!written);
        QCOMPARE(console.size(), 1);
        QVERIFY2(console.first().startsWith("err: " + unread + " took only "), qPrintable(console.first()));
    }

    // The device hears a write at the line's pace (9600 baud here): a writer that pauses while
    // its earlier bytes would still be on the line leaves no gap there, so the pieces stay one
    // command, and a request written then runs into what is still arriving.
    void pauseWithinTheLineTimeIsNoPause_data()
    {
        QTest::addColumn<QByteArray>("first");  // about 2 s on the line
        QTest::addColumn<QByteArray>("second"); // written 100 ms later
        QTest::newRow("long command") << QByteArray(2000, '7') << QByteArray(2000, '7') + ';';
        QTest::newRow("request without \";\"") << QByteArray(2000, '7') << QByteArray("keyboard");
    }

    void pauseWithinTheLineTimeIsNoPause()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const int fd = ::open(sim.portName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, first.constData(), size_t(first.size())), ssize_t(first.size()));
        // The writer's pause itself is what is tested (a loaded machine only makes it longer,
        // never longer than the 2 s the first piece takes on the line).
        QThread::msleep(100);
        QCOMPARE(::write(fd, second.constData(), size_t(second.size())), ssize_t(second.size()));
        QVERIFY(sim.waitForCommands(1));
        ::close(fd);
        QCOMPARE(sim.receivedCommands(), QStringList{QString::fromLatin1(first + second)});
    }

    // A request asked again only because the simulator, starved, answered past the tool's time
    // limit is left out of what the simulator received; one it was told to answer late (or not
    // at all), or one asked again for another reason, stays.
    void lateAnswerRetriesLeftOut_data()
    {
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("answers"); // line, waited ms, planned ms
        QTest::addColumn<QStringList>("received");
        const QStringList ready{"ready;", "ready;", "version;"};
        QTest::newRow("starved past the limit") << ready << QStringList{"0\t1400\t0", "1\t5\t0"}
                                                << QStringList{"ready;", "version;"};
        QTest::newRow("starved twice") << QStringList{"ready;", "ready;", "ready;"}
                                       << QStringList{"0\t1100\t0", "1\t2000\t0", "2\t5\t0"} << QStringList{"ready;"};
        QTest::newRow("answered in time") << ready << QStringList{"0\t300\t0", "1\t5\t0"} << ready;
        QTest::newRow("late as told") << ready << QStringList{"0\t1600\t1500", "1\t1500\t1500"} << ready;
        QTest::newRow("never answered") << ready << QStringList{} << ready;
        QTest::newRow("another request next") << QStringList{"version;", "ready;", "ready;"}
                                              << QStringList{"0\t1400\t0", "1\t5\t0"}
                                              << QStringList{"version;", "ready;", "ready;"};
        QTest::newRow("write repeated") << QStringList{"100004;", "100004;"} << QStringList{} << QStringList{"100004;", "100004;"};
    }

    void lateAnswerRetriesLeftOut()
    {
        QFETCH(QStringList, log);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, received);
        SimDevice sim; // not started: its logs are written here
        const auto write = [&](const char *name, const QStringList &lines) {
            QFile file(sim.dir() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const QString &line : lines)
                file.write(line.toLatin1() + '\n');
        };
        write("commands.log", log);
        write("answers.log", answers);
        QCOMPARE(sim.receivedCommands(), received);
    }

    void garbageAnswer()
    {
        SimDevice sim(QStringLiteral("qv-tarn"), {QStringLiteral("--garbage")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{sim.portName()}, QStringLiteral("version;"))), NoAnswer);
    }

    // The product seam of a pseudo-terminal chooses the rate as a real board's product would.
    void baudRateThroughProductSeam()
    {
        SimDevice sim(QStringLiteral("qv-ravo"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();
        const QByteArray variable = productOverrideVariable(port).toLatin1();
        qputenv(variable.constData(), "UNO R4 Minima");
        QVERIFY(QCoro::waitFor(SerialWrite(port, QStringLiteral("complete;"))));
        QCOMPARE(configuredSpeed(port), speed_t(B115200));
        qputenv(variable.constData(), "Arduino Leonardo");
        QVERIFY(QCoro::waitFor(SerialWrite(port, QStringLiteral("complete;"))));
        QCOMPARE(configuredSpeed(port), speed_t(B9600));
        qunsetenv(variable.constData());
    }

    // A device that goes away mid-session: failures, never a hang or a crash.
    void deviceVanishes()
    {
        SimDevice sim(QStringLiteral("qv-kiro"), {QStringLiteral("--vanish-after"), QStringLiteral("1")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();
        QStringList console;
        setLinkConsoleSink([&](const QString &line) { console << line; });
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{port}, QStringLiteral("version;"))), 30);
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{port}, QStringLiteral("version;"))), NoAnswer);
        QVERIFY(sim.waitForCommands(2));
        QVERIFY(!QCoro::waitFor(SerialWrite(port, QStringLiteral("complete;"))));
        setLinkConsoleSink({});
        QCOMPARE(sim.receivedCommands(), (QStringList{"version;", "version;"}));
    }
};

QTEST_GUILESS_MAIN(TestLinkSim)
#include "test_link_sim.moc"
