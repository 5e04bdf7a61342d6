// Writes read back from the simulated device: a cell that does not take the value written (a
// worn cell, --stuck-cells) is named, and the operation is not reported as done.
#include "SettingsTestSupport.h"

#include "settings/PresetFile.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A Kiro preset: slot "2" holds "x", "Right" "L-Shift + a", the mode "Mouse", the rest empty or 0.
PresetFile kiroPreset()
{
    const ModelDescription &kiro = *ModelCatalog::find("qv-kiro");
    QList<QPair<QString, QString>> keys;
    for (const QString &slot : kiro.functions)
        keys.append({slot, slot == "2" ? "x" : slot == "Right" ? "L-Shift + a" : QString()});
    QList<QPair<QString, int>> params;
    for (const QString &key : kiro.presetOrder)
        params.append({key, key == "mode" ? 1 : key == "mouseVel" ? 50 : 0});
    return PresetFile::parse(PresetFile::compose(kiro.id, keys, params));
}

} // namespace

class TestCheckedWrites : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Channel B of a Kiro: slot "2" is cell 201 (its modifiers 251, 501), "Right" 240/290/540,
    // the mode 298.
    void presetLoad_data()
    {
        QTest::addColumn<QString>("stuckCells");
        QTest::addColumn<QStringList>("notTaken");
        QTest::addColumn<QString>("message");
        QTest::newRow("every cell takes") << "" << QStringList() << "Preset file loaded.";
        QTest::newRow("a key's main cell") << "201" << QStringList{"2"} << "Fail to write, Please retry.\nNot taken by the device: 2";
        QTest::newRow("a modifier cell and the mode")
            << "290,298" << QStringList{"Right", "mode"} << "Fail to write, Please retry.\nNot taken by the device: Right, mode";
    }
    void presetLoad()
    {
        QFETCH(QString, stuckCells);
        QFETCH(QStringList, notTaken);
        QFETCH(QString, message);
        SimPaceDelaySource delays;
        SimSettings device("qv-kiro", stuckCells.isEmpty() ? QStringList() : QStringList{"--stuck-cells", stuckCells});
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("B");
        QCOMPARE(QCoro::waitFor(device.model->loadPreset(kiroPreset())), notTaken.isEmpty());
        QCOMPARE(device.model->notTaken(), notTaken);
        QCOMPARE(device.model->message(), message);
        QVERIFY(!device.model->busy());
        // A load that did not take is followed by a read: the screen shows what the device holds,
        // not the preset (slot "2" meant "x", "Right" "L-Shift + a", the mode Mouse).
        QVERIFY(!device.model->readFailed());
        if (notTaken.contains("2"))
            QVERIFY2(!device.model->keyTexts().value("2").endsWith(": x"), qPrintable(device.model->keyTexts().value("2")));
        if (notTaken.contains("Right"))
            QVERIFY2(!device.model->keyTexts().value("Right").contains("L-Shift"), qPrintable(device.model->keyTexts().value("Right")));
        if (notTaken.contains("mode"))
            QVERIFY(device.model->param("mode") != 1);
        // The read-back is the last thing the device is asked.
        QCOMPARE(device.received().mid(device.received().size() - 3), QStringList({"version", "keyboard", "read200;"}));
    }

    void allKeyClearNamesKeysThatKeptTheirAssignment()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-tarn", {"--stuck-cells", "105,121"});
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        device.prompts.confirmAnswer = true;
        QVERIFY(QCoro::waitFor(device.model->allKeyClear()));
        const QStringList stuckSlots{device.model->model().functions.at(5), device.model->model().functions.at(21)};
        QCOMPARE(device.model->notTaken(), stuckSlots);
        QCOMPARE(device.model->message(), "Not taken by the device: " + stuckSlots.join(", "));
        QVERIFY(!device.model->busy());
    }

    // A single write checked on request: the device silent after the write.
    void readBackThatGetsNoAnswer()
    {
        SimPaceDelaySource delays;
        SimSettings device("qv-vell", {"--vanish-after", "5"});
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read("A");
        const SettingsModel::ChannelCheck check = QCoro::waitFor(device.model->verifyChannel({{"1", "a"}}, {"wheelVel"}));
        QVERIFY(!check.read);
        QVERIFY(!check.ok());
        QCOMPARE(SettingsModel::checkMessage(check), QStringLiteral("The device could not be read back to check the writes. Read the channel again to see what it holds."));
    }
};

QTEST_GUILESS_MAIN(TestCheckedWrites)
#include "test_checked_writes.moc"
