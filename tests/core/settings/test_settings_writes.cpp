// Key assignment, All Key Clear and parameter writes against the device simulator: the exact
// commands the device receives, in order, and the waits asked for.
#include "FakeTransport.h"
#include "SettingsTestSupport.h"

#include <QScopeGuard>
#include <QTest>

#include <map>

using namespace qv;
using namespace qv::test;

namespace {

const QString Complete = QStringLiteral("complete;");
// Every operation that writes first asks the device which model it is (and pauses 100 ms after).
const QString Ready = QStringLiteral("ready;");
constexpr int ReadyPauseMs = 100;

} // namespace

class TestSettingsWrites : public QObject
{
    Q_OBJECT
    std::map<QString, std::unique_ptr<SimSettings>> m_devices;

private Q_SLOTS:
    void cleanupTestCase() { m_devices.clear(); }

    void keyAssignment_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("tarn A slot 1, L-Ctrl + a")
            << "qv-tarn" << "A" << "1" << "L-Ctrl + a" << QStringList{"10097;", "150128;", "4000;", "complete;"};
        QTest::newRow("kiro B Right, L-Shift + a")
            << "qv-kiro" << "B" << "Right" << "L-Shift + a" << QStringList{"24097;", "290129;", "5400;", "complete;"};
        QTest::newRow("kiro A, R-Alt + L-Shift + F5")
            << "qv-kiro" << "A" << "1" << "R-Alt + L-Shift + F5" << QStringList{"100198;", "150129;", "400134;", "complete;"};
        QTest::newRow("vell, clear")
            << "qv-vell" << "A" << "3" << "" << QStringList{"1020;", "1520;", "4020;", "complete;"};
        QTest::newRow("ravo 1, Pad1 (function part)")
            << "qv-ravo" << "1" << "1" << "Pad1" << QStringList{"10000;", "20000;", "20500;", "60001;", "complete;"};
        QTest::newRow("ravo 10, V1, L-Ctrl + a")
            << "qv-ravo" << "10" << "V1" << "L-Ctrl + a" << QStringList{"194197;", "2941128;", "29910;", "69410;", "complete;"};
        // Ravo's slots 50 to 53 have no modifier cells of their own: only the main and flag cells.
        QTest::newRow("ravo 1, Bwd (slot 50)")
            << "qv-ravo" << "1" << "Bwd" << "b" << QStringList{"105098;", "60500;", "complete;"};
    }
    void keyAssignment()
    {
        QFETCH(QString, model);
        QFETCH(QString, channel);
        QFETCH(QString, slot);
        QFETCH(QString, text);
        QFETCH(QStringList, commands);
        SimPaceDelaySource delays;
        SimSettings device(model);
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read(channel);
        QCOMPARE(device.model->param("keyboard"), 0); // the simulator's unset layout reads as QWERTY
        delays.waits.clear();

        QVERIFY(QCoro::waitFor(device.model->updateKey(slot, text, true)));
        commands.prepend(Ready);
        QCOMPARE(device.received(commands.size()), commands);
        QCOMPARE(device.model->keyTexts().value(slot), slot + " : " + text);
        QVERIFY(!device.model->busy());
        // The check's pause, 1 ms after each key cell, then the plain write's own pause for
        // "complete;".
        QList<int> keyWaits(commands.size() - 2, 1);
        keyWaits.prepend(ReadyPauseMs);
        QCOMPARE(delays.waits.mid(0, keyWaits.size()), keyWaits);
    }

    // A key that cannot be written as given is skipped with a message, and nothing is sent.
    void refusedAssignmentsWriteNothing_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("text");
        QTest::newRow("label of another layout") << "qv-kiro" << "2" << "L-Shift + é";
        QTest::newRow("ravo Right with a modifier") << "qv-ravo" << "Right" << "L-Shift + b";
        QTest::newRow("ravo V3 with two modifiers") << "qv-ravo" << "V3" << "L-Ctrl + L-Shift + b";
    }
    void refusedAssignmentsWriteNothing()
    {
        QFETCH(QString, model);
        QFETCH(QString, slot);
        QFETCH(QString, text);
        SimPaceDelaySource delays;
        SimSettings device(model);
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read(device.model->model().channels.first());
        const QString before = device.model->keyTexts().value(slot);

        QVERIFY(!QCoro::waitFor(device.model->updateKey(slot, text, true)));
        QVERIFY(device.model->message().contains(slot));
        QCOMPARE(device.model->keyTexts().value(slot), before);
        QVERIFY(!device.model->busy());
        QCOMPARE(device.receivedBeforeMarker(), QStringList());
    }

    void allKeyClear_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("vell, declined") << "qv-vell" << false;
        QTest::newRow("vell: complete after every slot") << "qv-vell" << true;
        QTest::newRow("kiro: one complete at the end") << "qv-kiro" << true;
        QTest::newRow("tarn: no complete") << "qv-tarn" << true;
    }
    void allKeyClear()
    {
        QFETCH(QString, model);
        QFETCH(bool, confirmed);
        SimPaceDelaySource delays;
        SimSettings device(model);
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        device.prompts.confirmAnswer = confirmed;

        QCOMPARE(QCoro::waitFor(device.model->allKeyClear()), confirmed);
        QCOMPARE(device.prompts.questions, QStringList{"Clear every key of channel A?"});
        QVERIFY(!device.model->busy());

        const ModelDescription &description = device.model->model();
        QStringList expected;
        if (confirmed) {
            expected << Ready;
            for (int slot = 0; slot < description.slotCount(); ++slot) {
                expected << QString::number(100 + slot) + "0;" << QString::number(150 + slot) + "0;"
                         << QString::number(400 + slot) + "0;";
                if (description.completeAfterEveryKey)
                    expected << Complete;
                QCOMPARE(device.model->keyTexts().value(description.functions.at(slot)),
                         description.functions.at(slot) + " : ");
            }
            if (description.completeAfterAllKeyClear)
                expected << Complete;
        }
        const QStringList received = confirmed ? device.received(expected.size()) : device.receivedBeforeMarker();
        QCOMPARE(received.mid(0, expected.size()), expected);
        // Then the channel is read back (a request without ";" may be asked again).
        if (confirmed)
            QCOMPARE(received.last(), QStringLiteral("read100;"));
        else
            QCOMPARE(received, expected);
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("stored");
        QTest::newRow("kiro B mode Mouse") << "qv-kiro" << "B" << "mode" << "Mouse" << QStringList{"2982;", "complete;"} << 2;
        QTest::newRow("ravo 1 mode Game") << "qv-ravo" << "1" << "mode" << "Game" << QStringList{"01000;", "complete;"} << 0;
        QTest::newRow("ravo 3 mode Work") << "qv-ravo" << "3" << "mode" << "Work" << QStringList{"02001;", "complete;"} << 1;
        QTest::newRow("tarn B senseBwd Low4") << "qv-tarn" << "B" << "senseBwd" << "Low4" << QStringList{"2458;", "complete;"} << 8;
        QTest::newRow("ravo 1 senseRight High4") << "qv-ravo" << "1" << "senseRight" << "High4" << QStringList{"01080;", "complete;"} << 0;
        QTest::newRow("kiro A stick") << "qv-kiro" << "A" << "stickMode" << "Left and View" << QStringList{"1472;", "complete;"} << 2;
        QTest::newRow("ravo 2 mouse speed 73") << "qv-ravo" << "2" << "mouseVel" << "73" << QStringList{"016173;", "complete;"} << 73;
        QTest::newRow("morv A mouse speed 72.5") << "qv-morv" << "A" << "mouseVel" << "72.5" << QStringList{"19773;", "complete;"} << 73;
        QTest::newRow("tarn A wheel 1") << "qv-tarn" << "A" << "wheelVel" << "1" << QStringList{"1420;", "complete;"} << 0;
        QTest::newRow("vell wheel 24") << "qv-vell" << "A" << "wheelVel" << "24" << QStringList{"14223;", "complete;"} << 23;
        QTest::newRow("kiro B rotation off") << "qv-kiro" << "B" << "rotation" << "off" << QStringList{"296255;", "complete;"} << 255;
        QTest::newRow("kiro A rotation on") << "qv-kiro" << "A" << "rotation" << "on" << QStringList{"1961;", "complete;"} << 1;
        QTest::newRow("ravo 1 rotation off") << "qv-ravo" << "1" << "rotation" << "off" << QStringList{"01120;", "complete;"} << 0;
        QTest::newRow("ravo 1 rotation on") << "qv-ravo" << "1" << "rotation" << "on" << QStringList{"01121;", "complete;"} << 1;
        QTest::newRow("kiro led Only B ON") << "qv-kiro" << "A" << "led" << "Only B ON" << QStringList{"9013;", "complete;"} << 3;
        QTest::newRow("kiro B colour Green") << "qv-kiro" << "B" << "ledB" << "Green" << QStringList{"906255;", "complete;"} << 1;
        QTest::newRow("kiro B colour Blue") << "qv-kiro" << "B" << "ledB" << "Blue" << QStringList{"9060;", "complete;"} << 0;
        QTest::newRow("morv A colour Blue") << "qv-morv" << "A" << "ledA" << "Blue" << QStringList{"905255;", "complete;"} << 0;
        QTest::newRow("morv A colour Green") << "qv-morv" << "A" << "ledA" << "Green" << QStringList{"9050;", "complete;"} << 1;
        QTest::newRow("ravo 1 red 63.5") << "qv-ravo" << "1" << "ledR" << "63.5" << QStringList{"010264;", "ledColor;"} << 64;
        QTest::newRow("ravo 4 blue 127") << "qv-ravo" << "4" << "ledB" << "127" << QStringList{"0254127;", "ledColor;"} << 127;
        QTest::newRow("ravo release time 100") << "qv-ravo" << "1" << "releaseWait" << "100" << QStringList{"0005100;", "complete;"} << 100;
        QTest::newRow("ravo release time 0") << "qv-ravo" << "1" << "releaseWait" << "0" << QStringList{"00050;", "complete;"} << 0;
    }
    void parameters()
    {
        QFETCH(QString, model);
        QFETCH(QString, channel);
        QFETCH(QString, key);
        QFETCH(QString, entry);
        QFETCH(QStringList, commands);
        QFETCH(int, stored);
        SimPaceDelaySource delays;
        // One simulated device per model and channel serves all rows that use it.
        std::unique_ptr<SimSettings> &cached = m_devices[model + "/" + channel];
        if (!cached) {
            cached = std::make_unique<SimSettings>(model);
            QString error;
            QVERIFY2(cached->start(&error), qPrintable(error));
            cached->read(channel);
        }
        SimSettings &device = *cached;
        device.sent = device.sim.receivedCommands().size();
        delays.waits.clear();

        SettingsModel &settings = *device.model;
        // The entry as the command line gives it: the same text for every kind of control.
        const bool written = QCoro::waitFor(settings.change(key, entry));
        QVERIFY2(written, qPrintable(QStringLiteral("channel %1, message \"%2\", received %3")
                                         .arg(QString::number(settings.param(QStringLiteral("channel"))), settings.message(),
                                              device.sim.receivedCommands().mid(device.sent).join(' '))));
        commands.prepend(Ready);
        QCOMPARE(device.received(commands.size()), commands);
        QCOMPARE(settings.param(key), stored);
        // After the check's pause: Ravo's colour cell and its "ledColor;" wait 100 ms each; the
        // others the default 5 ms.
        QCOMPARE(delays.waits.first(), ReadyPauseMs);
        QCOMPARE(delays.waits.at(1), commands.last() == "ledColor;" ? 100 : 5);
        if (commands.last() == "ledColor;")
            QCOMPARE(delays.waits.mid(1, 2), QList<int>({100, 100}));
    }

    void padModeMessage()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-tarn");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        QVERIFY(QCoro::waitFor(device.model->changeMode("mode", "Pad")));
        QCOMPARE(device.received(3), QStringList({"ready;", "1983;", "complete;"}));
        // The note about macOS only where it is true.
#ifdef Q_OS_MACOS
        QCOMPARE(device.model->message(), QStringLiteral("Currently, Pad mode is not supported for Mac."));
#else
        QVERIFY2(!device.model->message().contains(QStringLiteral("Mac")), qPrintable(device.model->message()));
#endif
    }

    void refusedReleaseTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("101") << "101" << "Time must be less than 100.";
        QTest::newRow("-1") << "-1" << "Time must be equal or more than 0.";
        QTest::newRow("empty") << "" << "Enter the number.";
        QTest::newRow("1.5") << "1.5" << "Enter the number.";
        QTest::newRow("word") << "ten" << "Enter the number.";
    }
    void refusedReleaseTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        SimPaceDelaySource delays;
        SimSettings device("qv-ravo");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("1");
        QVERIFY(!QCoro::waitFor(device.model->changeReleaseWait(text)));
        QCOMPARE(device.model->message(), message);
        QCOMPARE(device.receivedBeforeMarker(), QStringList());
    }

    // Values of a dragged slider and of typing never overlap on the wire, and the last one
    // always arrives: the first starts at once, the newest of those that came meanwhile follows.
    void draggedSliderWritesTheLastValue()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro");
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        std::vector<QCoro::Task<void>> drag;
        for (const double value : {10.0, 20.0, 30.0, 40.4})
            drag.push_back(device.model->changeMouseVelocity(value));
        for (auto &task : drag)
            QCoro::waitFor(task);
        // Each written value is an operation of its own, with its own check.
        QCOMPARE(device.received(6), QStringList({"ready;", "19710;", "complete;", "ready;", "19740;", "complete;"}));
        QCOMPARE(device.model->param("mouseVel"), 40);

        SimSettings ravo("qv-ravo");
        QVERIFY2(ravo.start(&error), qPrintable(error));
        ravo.read("1");
        std::vector<QCoro::Task<bool>> typing;
        for (const char *text : {"1", "12", "1", "10"})
            typing.push_back(ravo.model->changeReleaseWait(QString::fromLatin1(text)));
        for (auto &task : typing)
            QCoro::waitFor(task);
        QCOMPARE(ravo.received(6), QStringList({"ready;", "00051;", "complete;", "ready;", "000510;", "complete;"}));
        QCOMPARE(ravo.model->param("releaseWait"), 10);
    }

    // The layout is written, then the channel is read again with the new labels; Morv's
    // "complete;" goes before the read, never inside it.
    void layoutChangeReadsTheChannelAgain_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("morv") << "qv-morv" << QStringList{"ready;", "9072;", "complete;", "version", "keyboard", "read200;"};
        QTest::newRow("kiro") << "qv-kiro" << QStringList{"ready;", "9072;", "version", "keyboard", "read200;"};
        QTest::newRow("ravo") << "qv-ravo" << QStringList{"ready;", "00042;", "version", "releaseWait", "keyboard", "channel02;"};
    }
    void layoutChangeReadsTheChannelAgain()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, commands);
        SimPaceDelaySource delays;
        SimSettings device(model);
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read(model == "qv-ravo" ? "2" : "B");
        QVERIFY(QCoro::waitFor(device.model->updateKey("1", "q", true)));
        device.sent += model == "qv-ravo" ? 6 : 5; // "ready;", three (Ravo four) key cells and "complete;"

        QVERIFY(QCoro::waitFor(device.model->keyboardUpdate("keyboard", "azerty")));
        QCOMPARE(device.received(commands.size()), commands);
        QCOMPARE(device.model->param("keyboard"), 2);
        // Code 113 is "q" under QWERTY and "a" under AZERTY.
        QCOMPARE(device.model->keyTexts().value("1"), QStringLiteral("1 : a"));
        QVERIFY(!device.model->busy());
    }

    // A port that never opens: every write fails, the message says so, nothing changes.
    void failedWritesChangeNothing()
    {
        SimPaceDelaySource delays;
        SettingsModel settings(*ModelCatalog::find("qv-kiro"), QStringLiteral("/dev/qv-no-such-port"));
        QVERIFY(!QCoro::waitFor(settings.updateKey("1", "a", true)));
        QCOMPARE(settings.keyTexts().value("1"), QString());
        QCOMPARE(settings.message(), QStringLiteral("Fail to write, Please retry."));
        QVERIFY(!settings.busy());
        QVERIFY(!QCoro::waitFor(settings.changeMode("mode", "Mouse")));
        QCOMPARE(settings.param("mode"), 0);
        QVERIFY(!QCoro::waitFor(settings.keyboardUpdate("keyboard", "qwertz")));
        QCOMPARE(settings.param("keyboard"), 3); // the layout is kept as chosen

        // A dragged colour slider only moves params; the write comes when the drag ends, and
        // the value stays even when that write fails.
        SettingsModel ravo(*ModelCatalog::find("qv-ravo"), QStringLiteral("/dev/qv-no-such-port"));
        ravo.previewParam("ledG", 63.5);
        QCOMPARE(ravo.param("ledG"), 64);
        QCOMPARE(ravo.message(), QString());
        QVERIFY(!QCoro::waitFor(ravo.ledColorUpdate("ledG", 70.2)));
        QCOMPARE(ravo.param("ledG"), 70);
        QCOMPARE(ravo.message(), QStringLiteral("Fail to write, Please retry."));

        // A value typed into the release time field goes through the latest-value writer; its
        // failed write is still a failed change (a restore counts on that).
        SettingsModel field(*ModelCatalog::find("qv-ravo"), QStringLiteral("/dev/qv-no-such-port"));
        QVERIFY(!QCoro::waitFor(field.changeReleaseWait("40")));
        QCOMPARE(field.message(), QStringLiteral("Fail to write, Please retry."));
        QVERIFY(!QCoro::waitFor(field.change("mouseVel", 73)));
    }

    // The device goes away once the cells are in, so what makes it take them on ("complete;",
    // "ledColor;") finds no port: the change failed and must not be reported as made.
    void lostFollowUpFailsTheWrite_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("key"); // a slot name, or a parameter
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("returnsResult"); // a slider's latest-value write reports in the message line only
        QTest::newRow("key, then complete") << "qv-kiro" << "1" << "L-Shift + a" << QStringList{"10097;", "150129;", "4000;"} << true;
        QTest::newRow("mode, then complete") << "qv-kiro" << "mode" << "Mouse" << QStringList{"1982;"} << true;
        QTest::newRow("colour, then ledColor") << "qv-ravo" << "ledR" << "63.5" << QStringList{"010264;"} << false;
    }
    void lostFollowUpFailsTheWrite()
    {
        QFETCH(QString, model);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, sent);
        QFETCH(bool, returnsResult);
        std::shared_ptr<FakePort> port = FakeTransport::install();
        const auto restore = qScopeGuard([] { FakeTransport::uninstall(); });
        port->replyChunks = {model.toLatin1()}; // the answer to the check's "ready;"
        sent.prepend(Ready);
        port->goneAfterWrites = int(sent.size());
        SimPaceDelaySource delays;
        SettingsModel settings(*ModelCatalog::find(model), QStringLiteral("/dev/ttyFAKE0"));
        const bool isKey = settings.model().functions.contains(key);
        const bool written = QCoro::waitFor(isKey ? settings.updateKey(key, value, true) : settings.change(key, value));
        if (returnsResult)
            QVERIFY(!written);
        QCOMPARE(settings.message(), QStringLiteral("Fail to write, Please retry."));
        QStringList writes;
        for (const QByteArray &bytes : port->writes)
            writes << QString::fromLatin1(bytes);
        QCOMPARE(writes, sent);
        QVERIFY(!settings.busy());
    }

    // The same for All Key Clear on Kiro: every cell was written, then the device went away, so
    // the one "complete;" that makes it take them on found no port. Nothing was cleared as far as
    // the device goes: the keys are named and the message says so.
    void allKeyClearWithoutItsCompleteIsNotTaken()
    {
        std::shared_ptr<FakePort> port = FakeTransport::install();
        const auto restore = qScopeGuard([] { FakeTransport::uninstall(); });
        const ModelDescription &kiro = *ModelCatalog::find("qv-kiro");
        port->replyChunks = {QByteArrayLiteral("qv-kiro")};
        port->goneAfterWrites = 1 + 3 * kiro.slotCount(); // "ready;" and every key cell
        SimPaceDelaySource delays;
        ScriptedPrompts prompts;
        prompts.confirmAnswer = true;
        SettingsModel settings(kiro, QStringLiteral("/dev/ttyFAKE0"));
        settings.setPrompts(&prompts);
        // The port goes after the clear's own writes: no read for a snapshot before them.
        settings.setSnapshots(false);
        QVERIFY(QCoro::waitFor(settings.allKeyClear()));
        QCOMPARE(port->writes.size(), 1 + 3 * kiro.slotCount());
        QCOMPARE(settings.notTaken(), kiro.functions);
        QCOMPARE(settings.message(), QStringLiteral("Fail to write, Please retry.\nWritten before it stopped: 0 / %1").arg(kiro.slotCount()));
        // The screen shows every key cleared; the device was never asked again on a port found
        // gone, so the screen is marked as not matching it.
        QVERIFY(settings.readFailed());
        QVERIFY(!settings.busy());
    }
};

QTEST_GUILESS_MAIN(TestSettingsWrites)
#include "test_settings_writes.moc"
