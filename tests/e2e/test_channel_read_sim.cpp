// Reading a channel from the device simulator, in real time, for every model; and `qvtool read`.
#include "QvtoolRun.h"
#include "SimDevice.h"
#include "catalog/ModelCatalog.h"
#include "device/ChannelReader.h"
#include "platform/Delay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <coroutine>

using namespace qv;
using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtool;

namespace {

// Writes a simulator memory file ({"address": value, ...}) and returns its path.
QString memoryFile(const QTemporaryDir &dir, const QString &json)
{
    // The name is fixed, so a second call with the same folder overwrites the first file. The
    // folder must outlive the simulator's use of it.
    const QString path = dir.filePath(QStringLiteral("memory.json"));
    QFile file(path);
    // Ends the whole run: with no memory file the simulator could not hold the values a row
    // expects.
    if (!file.open(QIODevice::WriteOnly) || file.write(json.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Splits at the first "=" and leaves later ones in the value: "1=L-Ctrl + a" gives key "1" and
// value "L-Ctrl + a". If a key comes twice, the last one wins.
QMap<QString, QString> pairs(const QStringList &list)
{
    QMap<QString, QString> map;
    for (const QString &item : list)
        map.insert(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
    return map;
}

// Skips every prescribed wait but the dump's listening, which never ends: a read that ends
// anyway ended because its dump was complete.
class ListeningNeverEnds : public qv::DelaySource
{
public:
    // Installs itself for the whole process and takes itself out in the destructor, so two of
    // these must not overlap and the object has to live as long as the read it controls.
    ListeningNeverEnds() { qv::setDelaySource(this); }
    ~ListeningNeverEnds() override { qv::setDelaySource(nullptr); }

    QCoro::Task<void> wait(int ms) override
    {
        // The first wait of 1500 ms is the listening. This must be worked out before the append
        // below, which would make contains() true and let the listening return at once like the
        // later 1500 ms pause.
        const bool listening = ms == 1500 && !waits.contains(1500);
        // Recorded before suspending, so the listening is counted although it does not return.
        waits.append(ms);
        if (listening)
            co_await Never{};
    }

    // An awaitable that suspends its coroutine for good: await_ready() refuses to go on at once,
    // and await_suspend() drops the handle, so nothing is left that could resume it.
    // await_resume() is there because co_await requires it.
    struct Never
    {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    QList<int> waits;
};

} // namespace

// Most tests here run at the device's real pace, either through ChannelReader or through the
// qvtool program. dumpEndsWhenComplete() swaps in its own delay source, because it has to show
// what ends the listening.
class TestChannelReadSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readEveryModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QStringList>("extraArgs");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("keys");   // "slot=assignment"
        QTest::addColumn<QStringList>("params"); // "key=value", or "key=value|value" for either

        // Slot 1 is built from three cells: 97 in 100 is "a", 129 in 150 adds L-Shift and 128 in
        // 400 adds L-Ctrl. The value 255 stands for an erased cell and reads as a default:
        // mouseVel 50 and keyboard 0.
        QTest::newRow("tarn A")
            << "qv-tarn"
            << R"({"100": 97, "150": 129, "400": 128, "143": 8, "197": 255, "142": 23, "907": 255})"
            << QStringList() << "A" << QStringList{"version", "keyboard", "read100;"}
            << QStringList{"1=L-Ctrl + L-Shift + a", "Right=v"}
            << QStringList{"channel=0", "keyboard=0", "senseFwd=8", "mouseVel=50", "wheelVel=23",
                           "rotation=0", "version=5"};
        // Key texts depend on the keyboard setting: 121 in cell 104 is "z" with keyboard 3 here,
        // but "y" with keyboard 1 in the single-byte row below. Slot 1 is not in the memory given
        // and shows the simulator's own content.
        QTest::newRow("vell")
            << "qv-vell" << R"({"104": 121, "142": 5, "907": 3})" << QStringList() << "A"
            << QStringList{"version", "keyboard", "read100;"} << QStringList{"5=z", "1=a"}
            << QStringList{"channel=0", "keyboard=3", "wheelVel=5"};
        // Channel B's cells start at 200, so "Right", the last of 41 slots, is at 240, with its
        // modifiers at 290 and 540. The 255 in 290 adds no modifier, which leaves L-Shift from
        // 540. The channel parameter counts from 0, so B is 1.
        QTest::newRow("kiro B")
            << "qv-kiro"
            << R"({"240": 97, "290": 255, "540": 129, "242": 255, "297": 255, "298": 2, "296": 7,
                   "901": 255, "905": 0, "906": 255, "907": 0})"
            << QStringList() << "B" << QStringList{"version", "keyboard", "read200;"}
            << QStringList{"Right=L-Shift + a", "1=n"}
            << QStringList{"channel=1", "keyboard=0", "wheelVel=0", "mouseVel=50", "mode=2",
                           "rotation=1", "led=1", "ledA=1", "ledB=1", "version=30"};
        // Vell's dump is short enough to arrive byte by byte within the listening time.
        QTest::newRow("vell in single bytes")
            << "qv-vell" << R"({"104": 121, "154": 129, "404": 128, "142": 7, "907": 1})"
            << QStringList{"--split-bytes", "--chunk-gap", "1", "--version", "12"} << "A"
            << QStringList{"version", "keyboard", "read100;"} << QStringList{"5=L-Ctrl + L-Shift + y"}
            // A single value is read whole, however many reads it takes.
            << QStringList{"wheelVel=7", "keyboard=1", "version=12"};
        // 49 is the code of "1", but with keyboard 2 it is shown as "&"; 130 in cell 250 adds
        // L-Alt.
        QTest::newRow("morv B")
            << "qv-morv" << R"({"200": 49, "250": 130, "297": 73, "242": 255, "901": 3, "907": 2})"
            << QStringList() << "B" << QStringList{"version", "keyboard", "read200;"}
            << QStringList{"1=L-Alt + &"}
            << QStringList{"channel=1", "keyboard=2", "mouseVel=73", "wheelVel=0", "led=3", "mode=0"};
        // Ravo has four-digit addresses and keeps modifiers 1000 and 1050 above the key cell: V1
        // is at 1641, 2641 and 2691. It is also asked for releaseWait, and channel 7 goes out with
        // two digits while its parameter is 6.
        QTest::newRow("ravo 7")
            << "qv-ravo"
            << R"({"0400": 2, "0412": 1, "0402": 10, "0410": 23, "1600": 42, "6600": 1, "1641": 97,
                   "2641": 129, "2691": 128, "1650": 97, "0004": 1, "0005": 40})"
            << QStringList() << "7" << QStringList{"version", "releaseWait", "keyboard", "channel07;"}
            << QStringList{"1=Macro.11", "V1=L-Ctrl + L-Shift + a", "Bwd=a"}
            << QStringList{"channel=6", "keyboard=1", "releaseWait=40", "mode=2", "rotation=1",
                           "ledR=10", "wheelVel=23", "version=10"};
    }

    void readEveryModel()
    {
        QFETCH(QString, model);
        QFETCH(QString, memory);
        QFETCH(QStringList, extraArgs);
        QFETCH(QString, channel);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, params);

        QTemporaryDir dir;
        SimDevice sim(model, QStringList{"--memory", memoryFile(dir, memory)} + extraArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));

        ChannelReader reader(*ModelCatalog::find(model), sim.portName());
        // Connected before the read starts, since the key lines are signalled while it runs; the
        // count must equal the keyLines reported in the result.
        QSignalSpy keyLines(&reader, &ChannelReader::keyUpdated);
        const ChannelReadResult result = QCoro::waitFor(reader.changeChannel(channel));
        QVERIFY(result.ok());
        QVERIFY(result.keyLines > 0);
        QCOMPARE(keyLines.count(), result.keyLines);
        // Gives the simulator time to note the commands. The comparison that follows is exact, so
        // an additional command fails it.
        QVERIFY(sim.waitForCommands(commands.size()));
        QCOMPARE(sim.receivedCommands(), commands);

        const QMap<QString, QString> wanted = pairs(keys);
        for (auto it = wanted.begin(); it != wanted.end(); ++it)
            QCOMPARE(reader.keyTexts().value(it.key()), it.key() + " : " + it.value());
        const QMap<QString, QString> wantedParams = pairs(params);
        for (auto it = wantedParams.begin(); it != wantedParams.end(); ++it) {
            // A parameter that was not read becomes -1, which matches none of the expected values.
            const QString got = QString::number(reader.params().value(it.key(), -1));
            QVERIFY2(it.value().split(QLatin1Char('|')).contains(got),
                     qPrintable(it.key() + ": " + got + ", wanted " + it.value()));
        }
        // The row names just some parameters; this checks that the reader returns the model's full
        // set and nothing beyond it.
        QCOMPARE(reader.params().keys(), ModelCatalog::find(model)->defaultParams().keys());
    }

    // The listening ends once the channel's last cell is in, whatever pieces the answers come in,
    // also when every cell is erased (255); the pause after the dump stays.
    void dumpEndsWhenComplete_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("extraArgs");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("slotText"); // the last slot's text
        // The text checked is the last slot's. It is right only if the reader listened until the
        // end of the dump and did not stop at an earlier piece.
        QTest::newRow("kiro, split answers") << "qv-kiro" << QStringList{"--split-answers"} << "B"
                                             << QStringList{"version", "keyboard", "read200;"} << "Right : b";
        // An erased slot has an empty assignment, so the text ends after the separator. The reader
        // must take 255 as an answer that arrived, not as a cell still awaited.
        QTest::newRow("kiro, erased") << "qv-kiro" << QStringList{"--erased", "--split-answers"} << "A"
                                      << QStringList{"version", "keyboard", "read100;"} << "Right : ";
        QTest::newRow("ravo, split answers") << "qv-ravo" << QStringList{"--split-answers"} << "10"
                                             << QStringList{"version", "releaseWait", "keyboard", "channel10;"} << "V3 : k";
        QTest::newRow("ravo, erased") << "qv-ravo" << QStringList{"--erased"} << "3"
                                      << QStringList{"version", "releaseWait", "keyboard", "channel03;"} << "V3 : ";
    }
    void dumpEndsWhenComplete()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, extraArgs);
        QFETCH(QString, channel);
        QFETCH(QStringList, commands);
        QFETCH(QString, slotText);
        SimDevice sim(model, extraArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // Put in place after the simulator is up and before the reader is made. The reader is
        // destroyed first, while this delay source is still installed.
        ListeningNeverEnds delays;
        ChannelReader reader(*ModelCatalog::find(model), sim.portName());
        // If completion went unnoticed, this would hang, because the listening no longer times
        // out.
        const ChannelReadResult result = QCoro::waitFor(reader.changeChannel(channel));
        QVERIFY(result.ok());
        QCOMPARE(sim.commandsBeforeMarker().mid(0, commands.size()), commands);
        QCOMPARE(reader.keyTexts().value(slotText.section(" : ", 0, 0)), slotText);
        // The dump's wait after its write, its listening, the pause after closing the port.
        QCOMPARE(delays.waits.count(1500), 2);
        QVERIFY(delays.waits.contains(100));
    }

    void qvtoolReadJson()
    {
        QTemporaryDir dir;
        SimDevice sim(QStringLiteral("qv-kiro"),
                      {"--memory", memoryFile(dir, R"({"240": 97, "540": 129, "298": 2})")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = runQvtool({"read", "--port", sim.portName(), "--channel", "B", "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // The JSON is one line with a line break at its end.
        QCOMPARE(run.out.count(QLatin1Char('\n')), 1);
        QCOMPARE(root.value("version").toInt(), 1);
        QCOMPARE(root.value("model").toString(), QString("qv-kiro"));
        QCOMPARE(root.value("channel").toString(), QString("B"));
        const QJsonObject keyTexts = root.value("keyTexts").toObject();
        // All 41 slots are listed, not just those set in the memory file.
        QCOMPARE(keyTexts.size(), 41);
        // 97 in cell 240 is "a" and 129 in cell 540 is L-Shift.
        QCOMPARE(keyTexts.value("Right").toString(), QString("Right : L-Shift + a"));
        const QJsonObject params = root.value("params").toObject();
        QCOMPARE(params.value("mode").toInt(), 2);
        QCOMPARE(params.value("channel").toInt(), 1);
        // Identified first, since no model was given.
        QCOMPARE(sim.receivedCommands().first(), QString("ready;"));
        QCOMPARE(sim.receivedCommands().last(), QString("read200;"));
    }

    void qvtoolReadText()
    {
        SimDevice sim(QStringLiteral("qv-vell"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        // The model is given in mixed case on purpose: it has to be accepted, and the output shows
        // the ID in lower case.
        const QvtoolRun run = runQvtool({"read", "--port", sim.portName(), "--model", "QV-Vell", "--channel", "A"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains("model: qv-vell"));
        QVERIFY(lines.contains("  5 : e"));
        QVERIFY(lines.contains("  wheelVel: 0"));
        // --model is checked against the device's answer, then the channel is read.
        QCOMPARE(sim.receivedCommands().mid(0, 2), QStringList({"ready;", "version"}));
    }

    void qvtoolReadFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 2 means the arguments were refused, 1 that the read itself failed. The message
        // is looked for as a part of the error output.
        QTest::newRow("no channel") << QStringList{"--model", "qv-kiro"} << 2 << "--channel";
        QTest::newRow("unknown channel") << QStringList{"--model", "qv-kiro", "--channel", "C"} << 2
                                         << "no channel \"C\"";
        QTest::newRow("unknown model") << QStringList{"--model", "qv-none", "--channel", "A"} << 2
                                       << "unknown model";
        QTest::newRow("garbage answers") << QStringList{"--model", "qv-kiro", "--channel", "A", "--garbage"}
                                         << 1 << "Fail to read, Please retry.";
        // One byte every 15 ms: the dump is cut short by the end of listening.
        QTest::newRow("dump cut short") << QStringList{"--model", "qv-kiro", "--channel", "A", "--sim", "--split-bytes"}
                                        << 1 << "Fail to read, Please retry.";
        // The test passes --port with the simulator's name first and this one after it, so the
        // later option has to win for the message to name this port.
        QTest::newRow("port that does not exist") << QStringList{"--model", "qv-kiro", "--channel", "A", "--port", "/dev/qv-no-such-port"}
                                                  << 1 << "no serial port named /dev/qv-no-such-port";
    }

    void qvtoolReadFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // "--garbage" and what follows "--sim" are the simulator's.
        QStringList simArgs;
        // removeAll() both detects the marker and takes it out, so qvtool does not see it.
        if (args.removeAll("--garbage") > 0)
            simArgs << "--garbage";
        // Everything behind "--sim" goes to the simulator, so it must come last in a row, after
        // qvtool's own options. The tail is copied before args is cut.
        if (const qsizetype at = args.indexOf("--sim"); at >= 0) {
            simArgs << args.mid(at + 1);
            args = args.mid(0, at);
        }
        SimDevice sim(QStringLiteral("qv-kiro"), simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QvtoolRun run = runQvtool(QStringList{"read", "--port", sim.portName()} + args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Refused: at most asked which model it is (to check --model), nothing else.
        if (exitCode == 2) {
            // The "ready;" questions are taken out first; any command left would mean that reading
            // began despite the refusal.
            QStringList sent = sim.receivedCommands();
            sent.removeAll(QStringLiteral("ready;"));
            QVERIFY2(sent.isEmpty(), qPrintable(sent.join(u' ')));
        }
    }
};

// Runs without a GUI; the moc include after it is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestChannelReadSim)
#include "test_channel_read_sim.moc"
