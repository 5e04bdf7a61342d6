// Preset files through the settings model: save, list, delete, and loads onto simulated devices.
#include "FakeTransport.h"
#include "FullDisk.h"
#include "RecordingDelaySource.h"
#include "SettingsTestSupport.h"

#include "i18n/Translations.h"

#include "platform/UserFiles.h"
#include "settings/AssignmentText.h"
#include "settings/PresetFile.h"
#include "settings/PresetStore.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

QString presetFolder(const QString &modelId)
{
    return PresetStore::folderFor(currentFolderPath(), modelId);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Selects the named preset, as a tap on its row does.
bool select(SettingsModel &settings, const QString &name)
{
    QCoro::waitFor(settings.loadFiles());
    settings.setSelectedIndex(int(settings.presetNames().indexOf(name)));
    return settings.selectedIndex() >= 0;
}

// A few keys and every parameter the model lets the user change, away from the defaults.
void configure(SettingsModel &settings)
{
    const ModelDescription &model = settings.model();
    QVERIFY(QCoro::waitFor(settings.updateKey({model.functions.at(0), "R-Alt + L-Shift + F5"}, true)));
    QVERIFY(QCoro::waitFor(settings.updateKey({model.functions.at(1), "b"}, true)));
    QVERIFY(QCoro::waitFor(settings.updateKey({model.functions.last(), "F12"}, true)));
    const QStringList editable = model.editableParams();
    for (const QString &key : editable) {
        if (key == "mode")
            QVERIFY(QCoro::waitFor(settings.changeMode(key, "Mouse")));
        else if (key.startsWith("sense"))
            QVERIFY(QCoro::waitFor(settings.changeSense(key, key == "senseFwd" ? "Low1" : "High2")));
        else if (key == "stickMode")
            QVERIFY(QCoro::waitFor(settings.changeStick(key, "Right Stick")));
        else if (key == "rotation")
            QVERIFY(QCoro::waitFor(settings.changeRotation(true)));
        else if (key == "mouseVel")
            QCoro::waitFor(settings.changeMouseVelocity(73));
        else if (key == "wheelVel")
            QVERIFY(QCoro::waitFor(settings.changeWheelVelocity(key, "5")));
        else if (key == "ledR" || key == "ledG" || (key == "ledB" && model.parameter(key)->kind == ParamKind::Slider))
            QVERIFY(QCoro::waitFor(settings.ledColorUpdate(key, 40.0 + key.size())));
    }
}

// The preset of what the settings model read, with some key slots (by index) given other
// assignments and some parameters other values.
QString changedPreset(const SettingsModel &settings, const QMap<int, QString> &keys, const QMap<QString, int> &params = {})
{
    const ModelDescription &model = settings.model();
    QList<QPair<QString, QString>> keyLines;
    for (int slot = 0; slot < model.slotCount(); ++slot) {
        const QString &name = model.functions.at(slot);
        keyLines.append({name, keys.value(slot, settings.keyAssignment(name).assignment)});
    }
    QList<QPair<QString, int>> paramLines;
    for (const QString &key : model.presetOrder)
        paramLines.append({key, params.value(key, settings.param(key))});
    return PresetFile::compose(model.id, keyLines, paramLines);
}

} // namespace

class TestSettingsPresets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QDir(currentFolderPath()).removeRecursively();
    }

    // A load writes only the cells that differ from what the device holds (its read of the
    // channel): the prepare command, those cells in the whole write's order, one "complete;" for
    // the keys, the differing parameter with its own, then the read-back.
    void differencesOnly_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("paramWrites");
        const QStringList kiro{"ready;", "00990;", "10098;", "11097;", "140122;", "complete;", "1981;",
                               "complete;", "version", "keyboard", "read100;"};
        const QStringList ravo{"ready;", "00990;", "100098;", "101097;", "1053122;", "complete;", "01001;",
                               "complete;", "version", "releaseWait", "keyboard", "channel01;"};
        QTest::newRow("kiro") << "qv-kiro" << "A" << kiro << QStringList() << 1;
        QTest::newRow("ravo") << "qv-ravo" << "1" << ravo << QStringList() << 1;
        // Answers that come in pieces change nothing on the wire.
        QTest::newRow("kiro, split answers") << "qv-kiro" << "A" << kiro << QStringList{"--split-answers"} << 1;
        QTest::newRow("ravo, split answers") << "qv-ravo" << "1" << ravo << QStringList{"--split-answers"} << 1;
        // Every cell of an erased device holds 255, which no key line of a preset gives: every key
        // cell goes, in the whole write's order (main, then its modifiers), and the parameters
        // whose "not set" reads as a value.
        const QMap<int, int> changed{{0, 98}, {10, 97}};
        QStringList kiroErased{"ready;", "00990;"};
        for (int slot = 0; slot < 41; ++slot)
            kiroErased << QString("%1%2;").arg(100 + slot).arg(slot == 40 ? 122 : changed.value(slot))
                       << QString("%1%2;").arg(150 + slot).arg(0) << QString("%1%2;").arg(400 + slot).arg(0);
        kiroErased << "complete;" << "19750;" << "complete;" << "1420;" << "complete;" << "1981;" << "complete;" << "version"
                   << "keyboard" << "read100;";
        QStringList ravoErased{"ready;", "00990;"};
        for (int slot = 0; slot < 54; ++slot) {
            ravoErased << QString("%1%2;").arg(1000 + slot).arg(slot == 53 ? 122 : changed.value(slot));
            if (slot < 50) // the last four have no modifier cells
                ravoErased << QString("%1%2;").arg(2000 + slot).arg(0) << QString("%1%2;").arg(2050 + slot).arg(0);
        }
        ravoErased << "complete;" << "01001;" << "complete;" << "version" << "releaseWait" << "keyboard" << "channel01;";
        QTest::newRow("kiro, erased") << "qv-kiro" << "A" << kiroErased << QStringList{"--erased"} << 3;
        QTest::newRow("ravo, erased") << "qv-ravo" << "1" << ravoErased << QStringList{"--erased"} << 1;
    }
    void differencesOnly()
    {
        QFETCH(QString, model);
        QFETCH(QString, channel);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, simArgs);
        QFETCH(int, paramWrites);
        SimPaceDelaySource delays;
        QString error;
        SimSettings device(model, simArgs);
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read(channel);
        const int last = device.model->model().slotCount() - 1;
        const QString text = changedPreset(*device.model, {{0, "b"}, {10, "a"}, {last, "z"}}, {{"mode", 1}});
        QVERIFY2(QCoro::waitFor(device.model->loadPreset(PresetFile::parse(text))), qPrintable(device.model->message()));
        QCOMPARE(device.model->message(), QStringLiteral("Preset file loaded."));
        QCOMPARE(device.receivedBeforeMarker(), expected);
        // One pause after each parameter written, besides the prepare command's.
        QCOMPARE(delays.waits.count(200), 1 + paramWrites);
        const ModelDescription &description = device.model->model();
        QCOMPARE(device.model->keyTexts().value(description.functions.at(last)), description.functions.at(last) + " : z");
        QCOMPARE(device.model->param("mode"), 1);
    }

    // A device that holds the preset already is told so and gets nothing; the read-back shows
    // it still holds it.
    void nothingDiffers()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings kiro("qv-kiro");
        QVERIFY2(kiro.start(&error), qPrintable(error));
        kiro.read("B");
        QVERIFY(QCoro::waitFor(kiro.model->loadPreset(PresetFile::parse(kiro.model->composePreset()))));
        QCOMPARE(kiro.model->message(), QStringLiteral("The device already holds this preset: nothing was written."));
        QCOMPARE(kiro.receivedBeforeMarker(), QStringList({"version", "keyboard", "read200;"}));
    }

    // Without a read of the channel to compare with, the load reads it first.
    void readsFirstWithoutARead()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings kiro("qv-kiro");
        QVERIFY2(kiro.start(&error), qPrintable(error));
        QString text = "qv-kiro";
        for (int slot = 0; slot < 41; ++slot)
            text += "\n" + kiro.model->model().functions.at(slot) + " :_ " + QChar(char16_t(u'a' + slot % 26));
        text += "\nmode :_ 0\nsenseFwd :_ 4\nsenseLeft :_ 0\nsenseBwd :_ 0\nsenseRight :_ 0\nstickMode :_ 0"
                "\nwheelVel :_ 0\nrotation :_ 255\nmouseVel :_ 50";
        QVERIFY(QCoro::waitFor(kiro.model->loadPreset(PresetFile::parse(text))));
        QCOMPARE(kiro.model->message(), QStringLiteral("The device already holds this preset: nothing was written."));
        QCOMPARE(kiro.receivedBeforeMarker(), QStringList({"version", "keyboard", "read100;", "version", "keyboard", "read100;"}));
    }

    // A device that clears its channel on the prepare command holds less than the differences
    // after their write: the read-back finds it, and the whole channel is written and read back.
    void fallsBackToTheWholeWrite()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings kiro("qv-kiro", {"--reset-on-prepare"});
        QVERIFY2(kiro.start(&error), qPrintable(error));
        kiro.read("A");
        QVERIFY(QCoro::waitFor(kiro.model->loadPreset(PresetFile::parse(changedPreset(*kiro.model, {{0, "b"}})))));
        QCOMPARE(kiro.model->message(), QStringLiteral("Preset file loaded."));

        QStringList expected{"ready;", "00990;", "10098;", "complete;", "version", "keyboard", "read100;", "00990;"};
        for (int slot = 0; slot < 41; ++slot) {
            const int main = slot == 0 ? 98 : 97 + slot % 26;
            expected << QString("%1%2;").arg(100 + slot).arg(main) << QString("%1%2;").arg(150 + slot).arg(0)
                     << QString("%1%2;").arg(400 + slot).arg(0);
        }
        expected << "1434;" << "complete;" << "1440;" << "complete;" << "1450;" << "complete;" << "1460;" << "complete;"
                 << "19750;" << "complete;" << "1470;" << "complete;" << "196255;" << "complete;" << "1420;" << "complete;"
                 << "1980;" << "complete;" << "version" << "keyboard" << "read100;";
        QCOMPARE(kiro.receivedBeforeMarker(), expected);
        QCOMPARE(kiro.sim.cells().value(100), 98);
        QCOMPARE(kiro.sim.cells().value(101), 98);
    }

    // Save a configured channel, load it onto a fresh device, read that device back: the keys
    // and every parameter the load writes are what was saved.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("channel");
        QTest::newRow("tarn") << "qv-tarn" << "B";
        QTest::newRow("vell") << "qv-vell" << "A";
        QTest::newRow("kiro") << "qv-kiro" << "B";
        QTest::newRow("morv") << "qv-morv" << "A";
        QTest::newRow("ravo") << "qv-ravo" << "7";
    }
    void roundTrip()
    {
        QFETCH(QString, model);
        QFETCH(QString, channel);
        SimPaceDelaySource delays;
        QString error;
        SimSettings first(model);
        QVERIFY2(first.start(&error), qPrintable(error));
        first.read(channel);
        configure(*first.model);
        first.prompts.nameAnswer = QStringLiteral("round trip");
        QVERIFY(QCoro::waitFor(first.model->saveAsPresetFile()));
        QCOMPARE(first.model->message(), QStringLiteral("Preset file saved."));
        QCOMPARE(readBytes(presetFolder(model) + "/round trip"), first.model->composePreset().toUtf8());

        SimSettings second(model);
        QVERIFY2(second.start(&error), qPrintable(error));
        second.read(channel);
        QVERIFY(select(*second.model, "round trip"));
        delays.waits.clear();
        QVERIFY2(QCoro::waitFor(second.model->readPresetFile()), qPrintable(second.model->message()));
        QCOMPARE(second.model->message(), QStringLiteral("Preset file loaded."));
        QVERIFY(!second.model->busy());
        // The load's device check, then its prepare command.
        QCOMPARE(second.received(2).mid(0, 2), QStringList({"ready;", "00990;"}));

        const ModelDescription &description = second.model->model();
        QStringList written;
        for (const QString &key : description.presetOrder) {
            if (description.editableParams().contains(key))
                written << key;
        }
        // A pause of 200 ms after each parameter, besides the one of the prepare command: each
        // differs from the fresh device (Tarn's rotation, which only a preset sets, does not, and
        // is not written).
        QCOMPARE(delays.waits.count(200), 1 + written.size());

        SettingsModel readBack(description, second.sim.portName());
        QCoro::waitFor(readBack.changeChannel(channel));
        // Compared as assignments: a slot the first dump never mentioned has no text yet.
        for (const QString &slot : description.functions) {
            QCOMPARE(readBack.keyAssignment(slot),
                     first.model->keyAssignment(slot));
        }
        QCOMPARE(readBack.keyAssignment(description.functions.at(0)).assignment,
                 QStringLiteral("R-Alt + L-Shift + F5"));
        for (const QString &key : written)
            QCOMPARE(readBack.param(key), first.model->param(key));
    }

    // Before a load the prompts see what would change, from the channel as read to the preset:
    // a no writes nothing at all; a preset equal to the channel changes nothing.
    void questionBeforeLoad()
    {
        QString error;
        SimSettings kiro("qv-kiro");
        QVERIFY2(kiro.start(&error), qPrintable(error));
        kiro.read("A");
        const QString same = kiro.model->composePreset();
        writeFile(presetFolder("qv-kiro") + "/same", same.toUtf8());
        QStringList lines = same.split('\n');
        const QString key1 = lines.at(1).section(" :_ ", 1);
        const QString newKey = key1 == "x" ? "y" : "x";
        lines[1] = "1 :_ " + newKey;
        writeFile(presetFolder("qv-kiro") + "/other", lines.join('\n').toUtf8());
        QCoro::waitFor(kiro.model->loadFiles());

        kiro.prompts.changesAnswer = false;
        QVERIFY(select(*kiro.model, "other"));
        QVERIFY(!QCoro::waitFor(kiro.model->readPresetFile()));
        QCOMPARE(kiro.prompts.changeQuestions, QStringList{Translations::text("diff.confirmPreset", QString("other"))});
        const QList<ChannelChanges> asked = kiro.prompts.shownChanges.value(0);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().differences.size(), 1);
        QCOMPARE(asked.first().differences.first().line(),
                 QString("1: %1 \u2192 %2").arg(key1.isEmpty() ? Translations::text("diff.noKey") : key1, newKey));
        QCOMPARE(kiro.receivedBeforeMarker(), QStringList());
        QVERIFY(!kiro.model->busy());

        kiro.prompts.changesAnswer = true;
        QVERIFY(select(*kiro.model, "same"));
        QVERIFY(QCoro::waitFor(kiro.model->readPresetFile()));
        QCOMPARE(kiro.prompts.shownChanges.value(1).value(0).differences.size(), 0);
        QVERIFY(!kiro.received(1).isEmpty());
    }

    // The parameter part of a Kiro load, in its order: a preset without parameter lines sets
    // each to 0 and writes that.
    void missingParameterLinesBecomeZero()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings kiro("qv-kiro");
        QVERIFY2(kiro.start(&error), qPrintable(error));
        kiro.read("A");
        QString text = "qv-kiro";
        for (const QString &slot : kiro.model->model().functions)
            text += "\n" + slot + " :_ ";
        writeFile(presetFolder("qv-kiro") + "/keys only", text.toUtf8());
        QVERIFY(select(*kiro.model, "keys only"));
        // The whole write, as a device whose firmware needs it gets it.
        kiro.model->setOnlyDifferences(false);
        QVERIFY(QCoro::waitFor(kiro.model->readPresetFile()));

        const QStringList tail{"1430;", "complete;", "1440;", "complete;", "1450;", "complete;", "1460;", "complete;",
                               "1970;", "complete;", "1470;", "complete;", "196255;", "complete;", "1420;", "complete;",
                               "1980;", "complete;"};
        // "ready;" and "00990;", the keys, then the parameters.
        const QStringList received = kiro.received(2 + 41 * 3 + tail.size());
        QCOMPARE(received.mid(2 + 41 * 3, tail.size()), tail);
        // The load ends by reading the channel back.
        QCOMPARE(received.last(), QStringLiteral("read100;"));
        QCOMPARE(kiro.model->param("senseFwd"), 0);
        QCOMPARE(kiro.model->param("mode"), 0);
    }

    // 255 is a cell never set: a preset saved from a fresh device holds it where a read takes it
    // as it comes, and a load writes it back as it is and reads it back as itself. It was skipped
    // as out of range, and the load failed naming mode, the sensitivities and the stick.
    void notSetValuesLoadAsTheyAre()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings kiro("qv-kiro");
        QVERIFY2(kiro.start(&error), qPrintable(error));
        kiro.read("B");
        QString text = "qv-kiro";
        for (const QString &slot : kiro.model->model().functions)
            text += "\n" + slot + " :_ ";
        text += "\nmode :_ 255\nsenseFwd :_ 255\nsenseLeft :_ 255\nsenseBwd :_ 255\nsenseRight :_ 255\nstickMode :_ 255"
                "\nwheelVel :_ 0\nrotation :_ 255\nmouseVel :_ 50";
        writeFile(presetFolder("qv-kiro") + "/fresh", text.toUtf8());
        QVERIFY(select(*kiro.model, "fresh"));
        // The whole write: every value goes, also those the device holds already.
        kiro.model->setOnlyDifferences(false);
        QVERIFY2(QCoro::waitFor(kiro.model->readPresetFile()), qPrintable(kiro.model->message()));
        QCOMPARE(kiro.model->message(), QStringLiteral("Preset file loaded."));

        const QStringList tail{"243255;", "complete;", "244255;", "complete;", "245255;", "complete;", "246255;", "complete;",
                               "29750;",  "complete;", "247255;", "complete;", "296255;", "complete;", "2420;",   "complete;",
                               "298255;", "complete;"};
        // "ready;" first, then the prepare command and every key.
        const QStringList received = kiro.received(2 + 41 * 3 + tail.size());
        QCOMPARE(received.mid(2 + 41 * 3, tail.size()), tail);
        for (const int cell : {243, 244, 245, 246, 247, 298})
            QCOMPARE(kiro.sim.cells().value(cell), 255);
        QCOMPARE(kiro.model->param("mode"), 255);
    }

    void foreignPresetIsRefused_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("tarn preset on kiro") << "qv-kiro" << QByteArray("qv-tarn\n1 :_ a") << "Error: The preset file is not for this device.";
        QTest::newRow("empty file on morv") << "qv-morv" << QByteArray() << "Error: The preset file is not for this device.";
        QTest::newRow("kiro preset on ravo") << "qv-ravo" << QByteArray("qv-kiro\n1 :_ a") << "Error:\nThe preset file is not for this device.";
    }
    void foreignPresetIsRefused()
    {
        QFETCH(QString, model);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        SimPaceDelaySource delays;
        QString error;
        SimSettings device(model);
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read(device.model->model().channels.first());
        writeFile(presetFolder(model) + "/foreign", content);
        QVERIFY(select(*device.model, "foreign"));
        QVERIFY(!QCoro::waitFor(device.model->readPresetFile()));
        QCOMPARE(device.model->message(), message);
        QVERIFY(!device.model->busy());
        QCOMPARE(device.receivedBeforeMarker(), QStringList());
    }

    // Damaged lines are skipped and named; the rest of the preset still loads.
    void damagedLinesAreSkipped()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings vell("qv-vell");
        QVERIFY2(vell.start(&error), qPrintable(error));
        vell.read("A");
        writeFile(presetFolder("qv-vell") + "/damaged", "qv-vell\r\n1 :_ a\r\n2 no separator\r\n3 :_ é\r\n4 :_ \r\n5 :_ \r\nwheelVel :_ fast");
        QVERIFY(select(*vell.model, "damaged"));
        // The whole write, so every line that is not skipped is written.
        vell.model->setOnlyDifferences(false);
        QVERIFY(!QCoro::waitFor(vell.model->readPresetFile()));
        QCOMPARE(vell.model->message(), QStringLiteral("Preset file loaded in part: the lines below were not written.\nSkipped: 2, 3, wheelVel"));
        QVERIFY(!vell.model->busy());
        const QStringList expected{"ready;", "00990;", "10097;", "1500;", "4000;", "complete;", "1030;", "1530;", "4030;",
                                   "complete;", "1040;", "1540;", "4040;", "complete;"};
        QCOMPARE(vell.received(expected.size()).mid(0, expected.size()), expected);
        QCOMPARE(vell.model->keyTexts().value("1"), QStringLiteral("1 : a"));
        QCOMPARE(vell.model->param("wheelVel"), 0);

        // An index outside its list is skipped the same way.
        SimSettings tarn("qv-tarn");
        QVERIFY2(tarn.start(&error), qPrintable(error));
        tarn.read("A");
        QString text = "qv-tarn";
        for (const QString &slot : tarn.model->model().functions)
            text += "\n" + slot + " :_ ";
        text += "\nmode :_ 1\nsenseFwd :_ 9";
        writeFile(presetFolder("qv-tarn") + "/index", text.toUtf8());
        QVERIFY(select(*tarn.model, "index"));
        tarn.model->setOnlyDifferences(false);
        QVERIFY(!QCoro::waitFor(tarn.model->readPresetFile()));
        QCOMPARE(tarn.model->message(), QStringLiteral("Preset file loaded in part: the lines below were not written.\nSkipped: senseFwd"));
        const QStringList received = tarn.received(2 + 22 * 3 + 16);
        QVERIFY(!received.contains("1439;"));
        QCOMPARE(received.mid(2 + 22 * 3, 2), QStringList({"1440;", "complete;"}));
        QCOMPARE(received.mid(2 + 22 * 3 + 14, 2), QStringList({"1981;", "complete;"}));
        QCOMPARE(received.last(), QStringLiteral("read100;"));

        // So is a speed outside the slider's range: it never reaches the device.
        SimSettings morv("qv-morv");
        QVERIFY2(morv.start(&error), qPrintable(error));
        morv.read("A");
        text = "qv-morv";
        for (const QString &slot : morv.model->model().functions)
            text += "\n" + slot + " :_ ";
        text += "\nmode :_ 0\nwheelVel :_ 2\nmouseVel :_ 101";
        writeFile(presetFolder("qv-morv") + "/speed", text.toUtf8());
        QVERIFY(select(*morv.model, "speed"));
        morv.model->setOnlyDifferences(false);
        QVERIFY(!QCoro::waitFor(morv.model->readPresetFile()));
        QCOMPARE(morv.model->message(), QStringLiteral("Preset file loaded in part: the lines below were not written.\nSkipped: mouseVel"));
        QCOMPARE(morv.received(2 + 31 * 3 + 2).mid(2 + 31 * 3, 2), QStringList({"1422;", "complete;"}));
        QCOMPARE(morv.model->param("mouseVel"), 50);
    }

    // A Ravo load reports every key line and every parameter as one step, counting up to its
    // total; the device received each key's writes.
    void loadReportsProgress()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings ravo("qv-ravo");
        QVERIFY2(ravo.start(&error), qPrintable(error));
        ravo.read("1");
        ravo.prompts.nameAnswer = QStringLiteral("steps");
        QVERIFY(QCoro::waitFor(ravo.model->saveAsPresetFile()));
        QList<QPair<int, int>> steps;
        QObject::connect(ravo.model.get(), &SettingsModel::progress,
                         [&steps](int done, int total) { steps.append({done, total}); });
        QVERIFY(select(*ravo.model, "steps"));
        // The whole write, so every key is written (the preset is what the device holds).
        ravo.model->setOnlyDifferences(false);
        QVERIFY(QCoro::waitFor(ravo.model->readPresetFile()));

        const int slotCount = ravo.model->model().slotCount();
        QVERIFY(!steps.isEmpty());
        const int total = steps.last().second;
        QVERIFY2(total > slotCount, qPrintable(QString::number(total)));
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(steps.at(i).first, i);
        QCOMPARE(steps.last().first, total);
        // Four cells per Ravo key (main, two modifiers, function flag), fewer on the last four.
        QVERIFY(ravo.received(200).size() >= 200);
    }

    // A device that goes away at the start of a load (it answers the check, takes the prepare
    // command, then is gone): the load ends at the first key with the write error, the overlay
    // goes, and the preset is not called loaded. Real pauses, so the device is gone before the
    // keys are sent.
    void deviceLostDuringLoad()
    {
        QString error;
        SimSettings kiro("qv-kiro", {"--vanish-after", "4"});
        QVERIFY2(kiro.start(&error), qPrintable(error));
        kiro.read("A");
        QCOMPARE(kiro.sent, 3); // version, keyboard, the dump
        QString text = "qv-kiro";
        for (const QString &slot : kiro.model->model().functions)
            text += "\n" + slot + " :_ a";
        writeFile(presetFolder("qv-kiro") + "/lost", text.toUtf8());
        QVERIFY(select(*kiro.model, "lost"));
        QVERIFY(!QCoro::waitFor(kiro.model->readPresetFile()));
        // How far it got, and a screen that no longer claims to show the device.
        QVERIFY2(kiro.model->message().startsWith(QStringLiteral("Fail to write, Please retry.\nWritten before it stopped: 0 / ")),
                 qPrintable(kiro.model->message()));
        QVERIFY(kiro.model->readFailed());
        QVERIFY(!kiro.model->busy());
        QCOMPARE(kiro.received(), QStringList({"ready;", "00990;"}));
    }

    // A read cut short (one byte every 15 ms) is no configuration to keep.
    void noPresetFromAnIncompleteRead()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings kiro("qv-kiro", {"--split-bytes"});
        QVERIFY2(kiro.start(&error), qPrintable(error));
        QVERIFY(!QCoro::waitFor(kiro.model->changeChannel("A")));
        kiro.prompts.nameAnswer = QStringLiteral("cut");
        QVERIFY(!QCoro::waitFor(kiro.model->saveAsPresetFile()));
        QCOMPARE(kiro.model->message(), QStringLiteral("Fail to read, Please retry."));
        QVERIFY(!QFile::exists(presetFolder("qv-kiro") + "/cut"));
    }

    // A number outside the range a single write takes is skipped, never sent.
    void outOfRangeNumbersAreSkipped()
    {
        SimPaceDelaySource delays;
        QString error;
        SimSettings morv("qv-morv");
        QVERIFY2(morv.start(&error), qPrintable(error));
        morv.read("A");
        QString text = "qv-morv";
        for (const QString &slot : morv.model->model().functions)
            text += "\n" + slot + " :_ ";
        text += "\nmode :_ 0\nwheelVel :_ 0\nmouseVel :_ 5000";
        writeFile(presetFolder("qv-morv") + "/fast", text.toUtf8());
        QVERIFY(select(*morv.model, "fast"));
        QVERIFY(!QCoro::waitFor(morv.model->readPresetFile()));
        QCOMPARE(morv.model->message(), QStringLiteral("Preset file loaded in part: the lines below were not written.\nSkipped: mouseVel"));
        const QStringList received = morv.received(1 + morv.model->model().slotCount());
        for (const QString &command : received)
            QVERIFY2(!command.endsWith("5000;"), qPrintable(command));
        QCOMPARE(morv.model->param("mouseVel"), 50);
    }

    // A device that goes away in the middle of a load or an All Key Clear: the operation stops
    // at once with the write error, retries nothing, and never opens the port name again (another
    // device may hold it by then).
    void vanishedDevice_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("fromEnd"); // the device goes this many writes before the end (-1: after two)
        QTest::newRow("load, during the keys") << "load" << -1;
        QTest::newRow("load, during the parameters") << "load" << 3;
        QTest::newRow("all key clear") << "clear" << -1;
    }
    void vanishedDevice()
    {
        QFETCH(QString, operation);
        QFETCH(int, fromEnd);
        QString error;
        SimSettings kiro("qv-kiro");
        {
            SimPaceDelaySource pace;
            QVERIFY2(kiro.start(&error), qPrintable(error));
            kiro.read("A");
            kiro.prompts.nameAnswer = QStringLiteral("whole");
            QVERIFY(QCoro::waitFor(kiro.model->saveAsPresetFile()));
        }
        QVERIFY(select(*kiro.model, "whole"));
        kiro.prompts.confirmAnswer = true;
        // The preset is what the device holds: only the whole write has writes to cut off.
        kiro.model->setOnlyDifferences(false);
        auto run = [&] {
            if (operation == "load")
                QCoro::waitFor(kiro.model->readPresetFile());
            else
                QCoro::waitFor(kiro.model->allKeyClear());
        };
        // What the whole operation writes, learnt from a port that stays.
        std::shared_ptr<FakePort> port = FakeTransport::install();
        const auto restore = qScopeGuard([] { FakeTransport::uninstall(); });
        // It answers each request with the model's name: the check before the writes passes, and
        // no number comes for the read-back.
        port->replyChunks = {QByteArrayLiteral("qv-kiro")};
        RecordingDelaySource delays;
        run();
        // This port never answers, so the read-back that ends the operation cannot confirm it.
        QCOMPARE(kiro.model->message(),
                 QStringLiteral("%1The device could not be read back to check the writes. Read the channel again to see what it holds.")
                     .arg(operation == "load" ? "Fail to write, Please retry.\n" : ""));
        // The operation's own writes: those before the read-back's first request.
        const int whole = int(port->writes.indexOf(QByteArray("version")));
        QVERIFY(whole > 0);

        port = FakeTransport::install();
        port->replyChunks = {QByteArrayLiteral("qv-kiro")};
        port->goneAfterWrites = fromEnd < 0 ? 2 : whole - fromEnd;
        delays.waits.clear();
        run();
        // Said how far it got; the screen is marked as not matching the device, which is not
        // read again on a port found gone.
        static const QRegularExpression cutOff(QStringLiteral("^Fail to write, Please retry.\nWritten before it stopped: (\\d+) / (\\d+)$"));
        const QRegularExpressionMatch said = cutOff.match(kiro.model->message());
        QVERIFY2(said.hasMatch(), qPrintable(kiro.model->message()));
        QVERIFY(said.captured(1).toInt() < said.captured(2).toInt());
        if (fromEnd < 0)
            QCOMPARE(said.captured(1).toInt(), 0);
        QVERIFY(kiro.model->readFailed());
        QVERIFY(kiro.model->portLost());
        QVERIFY(!kiro.model->busy());
        QCOMPARE(port->writes.size(), port->goneAfterWrites);
        QCOMPARE(port->openCount, port->goneAfterWrites + 1);
        QCOMPARE(delays.waits.count(500), 0);
    }

    void saveAndDelete()
    {
        ScriptedPrompts prompts;
        SettingsModel settings(*ModelCatalog::find("qv-vell"), QStringLiteral("/dev/qv-no-such-port"));
        settings.setPrompts(&prompts);
        QCoro::waitFor(settings.loadFiles());
        QCOMPARE(settings.presetFolder(), currentFolderPath() + "/preset/qv-vell");
        QVERIFY(QDir(settings.presetFolder()).exists());

        // Nothing selected.
        QVERIFY(!QCoro::waitFor(settings.savePresetFile()));
        QCOMPARE(settings.message(), QStringLiteral("Error: Select target file."));
        QVERIFY(!QCoro::waitFor(settings.deletePresetFile()));
        QVERIFY(!QCoro::waitFor(settings.readPresetFile()));
        QCOMPARE(settings.message(), QStringLiteral("Error: Select target file."));

        // Save as: cancelled, refused names, then a good one; a channel never read saves empty keys.
        QVERIFY(!QCoro::waitFor(settings.saveAsPresetFile()));
        QCOMPARE(prompts.questions.last(), QStringLiteral("Input File name"));
        // The name dialog's Cancel answers "": nothing saved, no message.
        const QString before = settings.message();
        prompts.nameAnswer = QString();
        QVERIFY(!QCoro::waitFor(settings.saveAsPresetFile()));
        QCOMPARE(settings.message(), before);
        const QStringList refused{"  ", "../outside", "a/b", ".."};
        for (const QString &name : refused) {
            prompts.nameAnswer = name;
            QVERIFY(!QCoro::waitFor(settings.saveAsPresetFile()));
            QVERIFY(settings.message().startsWith("Error: Enter a file name"));
        }
        QCOMPARE(QDir(currentFolderPath() + "/preset").entryList(QDir::Files), QStringList());
        for (const char *name : {"one", "two", ".three"}) {
            prompts.nameAnswer = QString::fromLatin1(name);
            QVERIFY(QCoro::waitFor(settings.saveAsPresetFile()));
        }
        QCOMPARE(readBytes(settings.presetFolder() + "/one"),
                 QByteArray("qv-vell\n1 :_ \n2 :_ \n3 :_ \n4 :_ \n5 :_ \nwheelVel :_ 0"));
        QVERIFY(QDir(settings.presetFolder()).mkdir("folder"));
        QCoro::waitFor(settings.loadFiles());
        // A folder is no preset.
        QStringList names = settings.presetNames();
        names.sort();
        QCOMPARE(names, QStringList({".three", "one", "two"}));

        // A device that does not take the prepare command gets nothing else.
        {
            SimPaceDelaySource delays;
            QVERIFY(select(settings, "one"));
            QVERIFY(!QCoro::waitFor(settings.readPresetFile()));
            QCOMPARE(settings.message(), QStringLiteral("Fail to read, Please retry."));
            QVERIFY(!settings.busy());
        }

        // Saving onto a folder fails and says so, without asking to write over it.
        prompts.nameAnswer = QStringLiteral("folder");
        const qsizetype asked = prompts.questions.size();
        QVERIFY(!QCoro::waitFor(settings.saveAsPresetFile()));
        QCOMPARE(prompts.questions.size(), asked + 1); // the name only
        QCOMPARE(settings.message(), QStringLiteral("Error: The preset file could not be saved.\nThe file could not be written: Is a directory"));
        // A listed preset that became a folder meanwhile: loading it ends at once with a message,
        // the overlay gone.
        QVERIFY(QDir(settings.presetFolder() + "/folder").removeRecursively());
        writeFile(settings.presetFolder() + "/folder", "qv-vell");
        QVERIFY(select(settings, "folder"));
        QVERIFY(QFile::remove(settings.presetFolder() + "/folder"));
        QVERIFY(QDir(settings.presetFolder()).mkdir("folder"));
        QVERIFY(!QCoro::waitFor(settings.readPresetFile()));
        QVERIFY(settings.message().startsWith("Error:"));
        QVERIFY(!settings.busy());
        QVERIFY(QDir(settings.presetFolder() + "/folder").removeRecursively());

        // Delete: declined keeps the file; the last row of three leaves the second selected.
        QCoro::waitFor(settings.loadFiles());
        settings.setSelectedIndex(2);
        const QString last = settings.presetNames().at(2);
        prompts.confirmAnswer = false;
        QVERIFY(!QCoro::waitFor(settings.deletePresetFile()));
        QVERIFY(QFile::exists(settings.presetFolder() + "/" + last));
        prompts.confirmAnswer = true;
        QVERIFY(QCoro::waitFor(settings.deletePresetFile()));
        QCOMPARE(settings.message(), QStringLiteral("Preset file deleted."));
        QVERIFY(!QFile::exists(settings.presetFolder() + "/" + last));
        QCOMPARE(settings.presetNames().size(), 2);
        QCOMPARE(settings.selectedIndex(), 1);
        QVERIFY(QCoro::waitFor(settings.deletePresetFile()));
        QVERIFY(QCoro::waitFor(settings.deletePresetFile()));
        QCOMPARE(settings.presetNames(), QStringList());
        QCOMPARE(settings.selectedIndex(), -1);
    }

    // Writing over a preset file asks first, naming it; declined, the file keeps its bytes. A new
    // name is saved without a question.
    void overwritingAPresetAsksFirst_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::newRow("save, declined") << false << "kept" << false << true;
        QTest::newRow("save, confirmed") << false << "kept" << true << true;
        QTest::newRow("save as an existing name, declined") << true << "kept" << false << true;
        QTest::newRow("save as an existing name, confirmed") << true << "kept" << true << true;
        QTest::newRow("save as a new name") << true << "fresh" << false << false;
    }
    void overwritingAPresetAsksFirst()
    {
        QFETCH(bool, saveAs);
        QFETCH(QString, name);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        ScriptedPrompts prompts;
        SettingsModel settings(*ModelCatalog::find("qv-vell"), QStringLiteral("/dev/qv-no-such-port"));
        settings.setPrompts(&prompts);
        const QByteArray old("qv-vell\nkept as it was");
        writeFile(presetFolder("qv-vell") + "/kept", old);
        QVERIFY(select(settings, "kept"));
        prompts.confirmAnswer = answer;
        prompts.nameAnswer = name;

        const bool saved = QCoro::waitFor(saveAs ? settings.saveAsPresetFile() : settings.savePresetFile());
        QCOMPARE(saved, answer || !asked);
        const QString question = QStringLiteral("Overwrite the preset file \"%1\"?").arg(name);
        QCOMPARE(prompts.questions.contains(question), asked);
        QCOMPARE(readBytes(presetFolder("qv-vell") + "/" + name) == old, asked && !answer);
        if (!saved)
            QCOMPARE(settings.message(), QString());
    }

    // On a full disk save and save as fail with the cause on the message line, and the preset
    // that was there keeps every byte (it was left at 0 bytes, with "Preset file saved.").
    void fullDiskSaveKeepsThePreset()
    {
        FullDisk disk;
        if (!disk.mounted())
            QSKIP("a full file system needs the right to mount a tmpfs");
        const QByteArray documents = qgetenv("QV_DOCUMENTS_DIR");
        qputenv("QV_DOCUMENTS_DIR", QFile::encodeName(disk.path()));
        const auto restore = qScopeGuard([documents] { qputenv("QV_DOCUMENTS_DIR", documents); });
        ScriptedPrompts prompts;
        SettingsModel settings(*ModelCatalog::find("qv-vell"), QStringLiteral("/dev/qv-no-such-port"));
        settings.setPrompts(&prompts);
        writeFile(presetFolder("qv-vell") + "/kept", "qv-vell\nkept as it was");
        prompts.confirmAnswer = true; // writing over "kept" is meant
        QVERIFY(disk.fill());

        const QString failed = QStringLiteral("Error: The preset file could not be saved.\nThere is no space left on the disk.");
        QVERIFY(select(settings, "kept"));
        QVERIFY(!QCoro::waitFor(settings.savePresetFile()));
        QCOMPARE(settings.message(), failed);
        QVERIFY(settings.presetFileFailed());
        prompts.nameAnswer = QStringLiteral("kept");
        QVERIFY(!QCoro::waitFor(settings.saveAsPresetFile()));
        QCOMPARE(settings.message(), failed);
        QCOMPARE(readBytes(presetFolder("qv-vell") + "/kept"), QByteArray("qv-vell\nkept as it was"));
        QCOMPARE(QDir(presetFolder("qv-vell")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"kept"});

        disk.release();
        QVERIFY(QCoro::waitFor(settings.saveAsPresetFile()));
        QCOMPARE(settings.message(), QStringLiteral("Preset file saved."));
        QVERIFY(!settings.presetFileFailed());
    }
};

QTEST_GUILESS_MAIN(TestSettingsPresets)
#include "test_settings_presets.moc"
