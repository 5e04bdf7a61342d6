// The exchange logic over a fake transport: waits, retries, port settings, answers, queueing.
#include "FakeTransport.h"
#include "RecordingDelaySource.h"
#include "link/Exchange.h"
#include "link/LinkConsole.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "link/UnterminatedRequests.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace qv;
using qv::test::FakePort;
using qv::test::FakeTransport;

// Each test sets the replies or errors of one fake port, runs real operations on it to their end,
// and then reads back what the port and the console recorded. Where a RecordingDelaySource is
// alive, the prescribed waits are noted in its list and skipped, so the order of waits can be
// compared exactly. Time limits on reading and writing do not go through it and still take real
// time.
class TestSerialOps : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakePort> m_port;
    QStringList m_console;
    const QString m_name = QStringLiteral("/dev/ttyFAKE0");

private Q_SLOTS:
    void init()
    {
        // A new fake port for each test and each data row, so counters, writes and errors start
        // from nothing and no row depends on the one before.
        m_port = FakeTransport::install();
        m_console.clear();
        setLinkConsoleSink([this](const QString &line) { m_console << line; });
    }

    void cleanup()
    {
        FakeTransport::uninstall();
        // The sink set in init() captures this object, so it is taken out again and no later
        // console line can reach it.
        setLinkConsoleSink({});
    }

    // Each operation's prescribed waits, in order, and the exact bytes written.
    void waitsAndBytes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<int>("openMode");
        QTest::newRow("SerialWrite") << "write" << QList<int>{100} << QList<QByteArray>{"complete;"} << int(OpenMode::ReadWrite);
        QTest::newRow("SerialWriteCheck key wait") << "check1" << QList<int>{1} << QList<QByteArray>{"240097;"} << int(OpenMode::WriteOnly);
        QTest::newRow("SerialWriteCheck default wait") << "check" << QList<int>{5} << QList<QByteArray>{"240097;"} << int(OpenMode::WriteOnly);
        // The first two waits come before the port is opened and the 200 after the write: an open
        // that fails leaves just 1000 and 100, as the rows of portThatDoesNotOpen_data() show.
        QTest::newRow("SerialWritePrepare") << "prepare" << QList<int>{1000, 100, 200} << QList<QByteArray>{"00990;"} << int(OpenMode::WriteOnly);
        QTest::newRow("deviceDataFetch") << "fetch" << QList<int>{100, 1500, 1500} << QList<QByteArray>{"read200;"} << int(OpenMode::ReadWrite);
        QTest::newRow("TempForUno4") << "temp" << QList<int>{500} << QList<QByteArray>{} << int(OpenMode::ReadWrite);
    }

    void waitsAndBytes()
    {
        QFETCH(QString, operation);
        QFETCH(QList<int>, waits);
        QFETCH(QList<QByteArray>, writes);
        QFETCH(int, openMode);
        m_port->dtrError = LinkError::make(LinkError::Kind::NotSupported, QStringLiteral("no modem lines"));
        qv::test::RecordingDelaySource delays;
        // The fetch and the temperature request leave this true, since their results are not
        // looked at; for them the waits, bytes and port state below are the whole check.
        bool ok = true;
        if (operation == QLatin1String("write"))
            ok = QCoro::waitFor(SerialWrite(m_name, QStringLiteral("complete;")));
        else if (operation == QLatin1String("check1"))
            ok = QCoro::waitFor(SerialWriteCheck(0, m_name, QStringLiteral("240097;"), 1));
        else if (operation == QLatin1String("check"))
            ok = QCoro::waitFor(SerialWriteCheck(0, m_name, QStringLiteral("240097;")));
        else if (operation == QLatin1String("prepare"))
            ok = QCoro::waitFor(SerialWritePrepare(0, m_name));
        else if (operation == QLatin1String("fetch"))
            QCoro::waitFor(deviceDataFetch(PortHandle{m_name}, QStringLiteral("read200;"), [](const QString &) {}));
        else
            QCoro::waitFor(TempForUno4(PortHandle{m_name}));
        QVERIFY(ok);
        QCOMPARE(delays.waits, waits);
        QCOMPARE(m_port->writes, writes);
        // value(0) gives a default instead of stopping the program when the port was never opened,
        // so such a failure is reported as a normal mismatch.
        QCOMPARE(m_port->openModes.value(0), OpenMode(openMode));
        // DTR not supported is no failure; the port ends closed; stale input was dropped.
        QCOMPARE(m_port->openNow, 0);
        QCOMPARE(m_port->discardCount, 1);
        QVERIFY(m_console.isEmpty());
    }

    // A port that does not open: five attempts, 500 ms after each, 200 ms after each retry.
    // A port that is busy may open on the next attempt; a missing or refused one never will, so
    // the link stops at once instead of retrying for seconds.
    void portThatDoesNotOpen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QList<int>>("checkWaits");
        QTest::addColumn<QList<int>>("prepareWaits");
        // The 200s stand after all five 500s, not between them, because a retry runs inside the
        // attempt that failed and its 200 follows when it returns. Five attempts hold four
        // retries, hence four 200s. SerialWritePrepare repeats its 1000 and 100 before each
        // attempt and has no such 200, which gives five groups of three.
        QTest::newRow("busy: five attempts") << int(LinkError::Kind::NotOpen) << "could not open /dev/ttyFAKE0" << 5
                                             << QList<int>{500, 500, 500, 500, 500, 200, 200, 200, 200}
                                             << QList<int>{1000, 100, 500, 1000, 100, 500, 1000, 100, 500, 1000, 100, 500, 1000, 100, 500};
        QTest::newRow("permission denied: one") << int(LinkError::Kind::PermissionDenied) << "permission denied on /dev/ttyFAKE0" << 1
                                                << QList<int>{} << QList<int>{1000, 100};
        QTest::newRow("port gone: one") << int(LinkError::Kind::NoSuchPort) << "no serial port named /dev/ttyFAKE0" << 1
                                        << QList<int>{} << QList<int>{1000, 100};
    }

    void portThatDoesNotOpen()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, attempts);
        QFETCH(QList<int>, checkWaits);
        QFETCH(QList<int>, prepareWaits);
        m_port->openError = LinkError::make(LinkError::Kind(kind), QStringLiteral("open: refused"));
        {
            // Each block has its own recorder, so its list holds the waits of one operation only.
            // The open count is compared in this first block alone, because the port goes on
            // counting through the later ones.
            qv::test::RecordingDelaySource delays;
            QVERIFY(!QCoro::waitFor(SerialWriteCheck(0, m_name, QStringLiteral("1050;"))));
            QCOMPARE(m_port->openCount, attempts);
            QCOMPARE(delays.waits, checkWaits);
            QCOMPARE(m_console, QStringList(attempts, QStringLiteral("openError:1050;")));
            QVERIFY(m_port->writes.isEmpty());
        }
        {
            m_console.clear();
            qv::test::RecordingDelaySource delays;
            QVERIFY(!QCoro::waitFor(SerialWritePrepare(0, m_name)));
            QCOMPARE(delays.waits, prepareWaits);
            QCOMPARE(m_console, QStringList(attempts, QStringLiteral("openErrorPrepare")));
        }
        {
            m_console.clear();
            qv::test::RecordingDelaySource delays;
            // These operations try once and stay quiet: no retry, no wait and no console line even
            // for a busy port, unlike the two above. The caller learns of the failure from the
            // return value, or, for the fetch, from its callback not being called.
            QVERIFY(!QCoro::waitFor(SerialWrite(m_name, QStringLiteral("complete;"))));
            QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{m_name}, QStringLiteral("version;"))), NoAnswer);
            QCOMPARE(QCoro::waitFor(paramUpdateStr(PortHandle{m_name})), QString());
            bool called = false;
            QCoro::waitFor(deviceDataFetch(PortHandle{m_name}, QStringLiteral("read100;"), [&](const QString &) { called = true; }));
            QVERIFY(!called);
            QVERIFY(delays.waits.isEmpty());
            QVERIFY(m_console.isEmpty());
        }
        // The caller can tell the user why.
        QCOMPARE(int(lastPortError(m_name).kind), kind);
        QVERIFY(describePortError(m_name, lastPortError(m_name)).startsWith(message));
    }

    // A write that fails because the device went away under the open port is not tried again.
    void deviceGoneWhileWriting()
    {
        // The open succeeds here and the error comes with the write. The kind of error decides
        // about retrying: DeviceGone ends the operation after one attempt, while the Failed kind
        // in configureFailure() is tried five times.
        m_port->writeError = LinkError::make(LinkError::Kind::DeviceGone, QStringLiteral("write: Input/output error"));
        qv::test::RecordingDelaySource delays;
        QVERIFY(!QCoro::waitFor(SerialWriteCheck(0, m_name, QStringLiteral("1050;"))));
        QCOMPARE(m_port->openCount, 1);
        QVERIFY(delays.waits.isEmpty());
        QCOMPARE(lastPortError(m_name).kind, LinkError::Kind::DeviceGone);
    }

    void baudRate_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("baud");
        QTest::newRow("UNO R4 Minima") << "UNO R4 Minima" << 115200;
        QTest::newRow("other board") << "Arduino Leonardo" << 9600;
        QTest::newRow("no product") << "" << 9600;
        // The product name must match exactly: the trailing space is enough to fall back to 9600.
        QTest::newRow("near miss") << "UNO R4 Minima " << 9600;
    }

    void baudRate()
    {
        QFETCH(QString, product);
        QFETCH(int, baud);
        m_port->usbProduct = product;
        qv::test::RecordingDelaySource delays;
        QVERIFY(QCoro::waitFor(SerialWrite(m_name, QStringLiteral("complete;"))));
        QCoro::waitFor(TempForUno4(PortHandle{m_name}));
        // Settings belong to one opening of the port, so two exchanges configure it twice, and
        // both must arrive at the same rate.
        QCOMPARE(m_port->settings.size(), 2);
        for (const PortSettings &settings : m_port->settings) {
            QCOMPARE(settings.baudRate, baud);
            QCOMPARE(settings.dataBits, 8);
            QVERIFY(settings.dtr);
        }
    }

    // A single-value answer is read whole: up to its line end, or until the line stays quiet
    // after its last byte (the model name has no line end). Pieces come 10 ms apart here.
    void answerRule_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces and line end") << QList<QByteArray>{" 42\r\n"} << 42 << " 42\r\n";
        // Taking the first piece as the answer would give 4. The read has to go on past the 10 ms
        // gap to get 42.
        QTest::newRow("second digit later") << QList<QByteArray>{"4", "2\r\n"} << 42 << "42\r\n";
        QTest::newRow("line end later") << QList<QByteArray>{"42", "\r", "\n"} << 42 << "42\r\n";
        QTest::newRow("name in halves") << QList<QByteArray>{"QV-", "Kiro"} << NoAnswer << "QV-Kiro";
        QTest::newRow("sign") << QList<QByteArray>{"-7\n"} << -7 << "-7\n";
        QTest::newRow("not a number") << QList<QByteArray>{"QV-Kiro"} << NoAnswer << "QV-Kiro";
        QTest::newRow("digits then letters") << QList<QByteArray>{"12x\r\n"} << NoAnswer << "12x\r\n";
        // A line end closes the answer even if nothing stands before it, so the 5 that follows is
        // not read and the empty line is no number.
        QTest::newRow("line end only") << QList<QByteArray>{"\r\n", "5"} << NoAnswer << "\r\n";
        QTest::newRow("bytes after the line end") << QList<QByteArray>{"7\r\n8\r\n"} << 7 << "7\r\n";
        // The value does not fit an int, so the numeric read gives NoAnswer while the text read
        // still returns all the digits.
        QTest::newRow("too large") << QList<QByteArray>{"99999999999"} << NoAnswer << "99999999999";
        // Each byte becomes the character of the same value, as in Latin-1. Read as UTF-8 these
        // bytes would be invalid and the text would be lost.
        QTest::newRow("bytes above 127") << QList<QByteArray>{"\xe9t\xe9"} << NoAnswer << QString::fromLatin1("\xe9t\xe9");
    }

    void answerRule()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, answer);
        QFETCH(QString, text);
        // The same pieces answer both exchanges below: first read as a number, then as text. The
        // text read sends its own request, "ready;", which is why two writes are expected.
        m_port->replyChunks = chunks;
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{m_name}, QStringLiteral("version;"))), answer);
        QCOMPARE(QCoro::waitFor(paramUpdateStr(PortHandle{m_name})), text);
        QCOMPARE(m_port->writes, (QList<QByteArray>{"version;", "ready;"}));
        QCOMPARE(m_port->openNow, 0);
        QCOMPARE(m_port->closeCount, 2);
    }

    // A silent device, and one that never stops sending: the read ends within its time limit
    // (real time, not a prescribed wait).
    void answerTimeLimit_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::newRow("silent") << QList<QByteArray>{};
        // At 10 ms a piece this is about four seconds of digits without a line end or a quiet gap,
        // so neither of the usual ends of an answer comes early. So many digits would not fit an
        // int either.
        QTest::newRow("endless digits") << QList<QByteArray>(400, "1");
    }

    void answerTimeLimit()
    {
        QFETCH(QList<QByteArray>, chunks);
        m_port->replyChunks = chunks;
        qv::test::RecordingDelaySource delays;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{m_name}, QStringLiteral("xSTK;"))), NoAnswer);
        // The lower bound shows that the read really waited and did not give up early; a tenth is
        // allowed for timer inaccuracy. The upper bound is wide so that a slow machine does not
        // fail the test.
        QVERIFY2(clock.elapsed() >= AnswerTimeoutMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(delays.waits.isEmpty());
        QCOMPARE(m_port->openNow, 0);
    }

    // After a request without ";" the next write on the port keeps the device's pause, however
    // that exchange ended and although the caller's own waits are skipped here; what came in
    // meanwhile is dropped again before writing.
    void pauseAfterUnterminatedRequest_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("answer");
        QTest::newRow("answered") << QList<QByteArray>{"2\r\n"} << 2;
        QTest::newRow("stale line end, not a number") << QList<QByteArray>{"\r\n"} << NoAnswer;
    }

    void pauseAfterUnterminatedRequest()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, answer);
        m_port->replyChunks = chunks;
        qv::test::RecordingDelaySource delays;
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{m_name}, QStringLiteral("keyboard"))), answer);
        // With the recorder in place nothing but the pause itself can hold this write back, so the
        // gap between the first two write times measures it. The row whose answer is not a number
        // shows that a failed read does not cancel the pause.
        QVERIFY(QCoro::waitFor(SerialWriteCheck(0, m_name, QStringLiteral("9072;"))));
        // Terminated commands follow one another without it.
        QVERIFY(QCoro::waitFor(SerialWrite(m_name, QStringLiteral("complete;"))));
        QCOMPARE(m_port->writes, (QList<QByteArray>{"keyboard", "9072;", "complete;"}));
        const qint64 pauseMs = m_port->writeTimesMs.at(1) - m_port->writeTimesMs.at(0);
        QVERIFY2(pauseMs >= UnterminatedRequestPauseMs - 1, qPrintable(QString::number(pauseMs)));
        // Each of the three exchanges drops stale input once, and the write that had to pause
        // drops it a second time: 3 + 1 = 4. The pause is absent from the recorded waits, where 5
        // belongs to SerialWriteCheck and 100 to SerialWrite.
        QCOMPARE(m_port->discardCount, 4);
        QCOMPARE(delays.waits, (QList<int>{5, 100}));
    }

    // A long command goes out whole, in as many pieces as the port takes at a time.
    void longCommandGoesOutWhole()
    {
        const QByteArray command = QByteArray(100000, '7') + ';';
        // The 100001 bytes need at least 25 pieces of this size, 24 full ones and a rest of 1697.
        // The port records them joined, so one entry per command is expected, equal to the command
        // byte for byte.
        m_port->takesAtMost = 4096;
        qv::test::RecordingDelaySource delays;
        QVERIFY(QCoro::waitFor(SerialWriteCheck(0, m_name, QString::fromLatin1(command))));
        QVERIFY(QCoro::waitFor(SerialWrite(m_name, QString::fromLatin1(command))));
        QCOMPARE(m_port->writes, (QList<QByteArray>{command, command}));
        QVERIFY(m_console.isEmpty());
    }

    // A port that stops taking bytes fails the write once it has taken nothing for the stall
    // limit, instead of reporting a cut command as sent.
    void portThatStopsTakingBytes()
    {
        const QByteArray command = QByteArray(100000, '7') + ';';
        // The port takes 9000 bytes and then none, without reporting an error, so the writer can
        // notice it only by the lack of progress.
        m_port->room = 9000;
        qv::test::RecordingDelaySource delays;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!QCoro::waitFor(SerialWrite(m_name, QString::fromLatin1(command))));
        QVERIFY2(clock.elapsed() >= WriteStallLimitMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_console, QStringList{QStringLiteral("err: /dev/ttyFAKE0 took only 9000 of 100001 bytes")});
        QCOMPARE(m_port->writes.value(0).size(), 9000);
        QCOMPARE(m_port->openNow, 0);
        // The 100 ms that SerialWrite waits after a complete write is not reached when the write
        // fails.
        QVERIFY(delays.waits.isEmpty());
    }

    void readFailure()
    {
        m_port->readError = LinkError::make(LinkError::Kind::DeviceGone, QStringLiteral("read from /dev/ttyFAKE0: Input/output error"));
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{m_name}, QStringLiteral("version;"))), NoAnswer);
        // A failed read is reported with "Error:", a failed write operation with "err:".
        // configureFailure() relies on the same difference to tell its lines apart.
        QCOMPARE(m_console, QStringList{QStringLiteral("Error: read from /dev/ttyFAKE0: Input/output error")});
        QCOMPARE(m_port->openNow, 0);
    }

    void configureFailure()
    {
        m_port->configureError = LinkError::make(LinkError::Kind::Failed, QStringLiteral("configure /dev/ttyFAKE0: Invalid argument"));
        qv::test::RecordingDelaySource delays;
        QVERIFY(!QCoro::waitFor(SerialWrite(m_name, QStringLiteral("complete;"))));
        QVERIFY(!QCoro::waitFor(SerialWriteCheck(0, m_name, QStringLiteral("1050;"))));
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{m_name}, QStringLiteral("version;"))), NoAnswer);
        // One line from SerialWrite, which does not retry, and five from SerialWriteCheck, one for
        // each attempt. The failed paramUpdate adds the last line, with the other prefix, so it is
        // not in this count.
        QCOMPARE(m_console.count(QStringLiteral("err: configure /dev/ttyFAKE0: Invalid argument")), 6);
        QCOMPARE(m_console.last(), QStringLiteral("Error: configure /dev/ttyFAKE0: Invalid argument"));
        // Serial errors are retried without the 500 ms of a port that did not open.
        QCOMPARE(delays.waits, (QList<int>{200, 200, 200, 200}));
        QVERIFY(m_port->writes.isEmpty());
        QCOMPARE(m_port->openNow, 0);
    }

    // Two exchanges begun together on one port run one after the other, in the order begun.
    void exchangesOnOnePortDoNotOverlap()
    {
        qv::test::RecordingDelaySource delays;
        m_port->replyChunks = {"30\r\n"};
        // A QCoro task starts running when the function is called, not when it is waited for, so
        // all three are under way before the first wait and have to queue for the port.
        QCoro::Task<bool> first = SerialWriteCheck(0, m_name, QStringLiteral("140097;"));
        QCoro::Task<int> second = paramUpdate(PortHandle{m_name}, QStringLiteral("version;"));
        QCoro::Task<bool> third = SerialWrite(m_name, QStringLiteral("complete;"));
        // Waiting for the last one first shows that the order on the port comes from the order of
        // the calls and not from the order of the waits.
        QVERIFY(QCoro::waitFor(third));
        QVERIFY(QCoro::waitFor(first));
        QCOMPARE(QCoro::waitFor(second), 30);
        QVERIFY(!m_port->overlapped);
        QCOMPARE(m_port->writes, (QList<QByteArray>{"140097;", "version;", "complete;"}));
        QCOMPARE(m_port->openNow, 0);
    }

    // The event loop keeps turning while an exchange waits (real waits).
    void eventLoopKeepsTurning()
    {
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        // No recorder is used here, so the 100 ms after the write are real and leave room for
        // about ten ticks. The fake has no reply set, so the read that follows lasts until its
        // time limit. Both bounds are far below the ideal counts to allow for a busy machine; a
        // blocking wait would give hardly a tick.
        ticker.start(10);
        QVERIFY(QCoro::waitFor(SerialWrite(m_name, QStringLiteral("complete;"))));
        const int duringWrite = ticks;
        QCOMPARE(QCoro::waitFor(paramUpdate(PortHandle{m_name}, QStringLiteral("version;"))), NoAnswer);
        QVERIFY2(duringWrite >= 3, qPrintable(QString::number(duringWrite)));
        QVERIFY2(ticks - duringWrite >= 20, qPrintable(QString::number(ticks - duringWrite)));
    }

    void conversions()
    {
        QCOMPARE(stringToUint8List(QStringLiteral("read100;")), QByteArray("read100;"));
        // Only the low byte of a character is kept, so 0x3042 becomes 0x42. There is one byte for
        // each character, with no UTF-8 encoding.
        QCOMPARE(stringToUint8List(QString(QChar(0x3042))), QByteArray(1, char(0x42)));
        QCOMPARE(uint8ListToString(QByteArray("\xff\x41", 2)), QString(QChar(0xff)) + QLatin1Char('A'));
    }
};

QTEST_GUILESS_MAIN(TestSerialOps)
#include "test_serial_ops.moc"
