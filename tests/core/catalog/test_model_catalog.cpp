/*
 * Holds the model catalogue to fixed expected values: which models exist, their slots, parameters
 * and choices, where settings live in the device's memory and the text sent to read or write them.
 * Many tests come in pairs: a function ending in _data fills a table and the one with the same
 * name fetches each row, so column names and types must agree in both. Results of one lookup feed
 * the next, as from slot name to index to cell. The tests share no state and need no device, so
 * they can run in any order.
 */
#include "catalog/ModelCatalog.h"

#include <QSet>
#include <QTest>

using namespace qv;

namespace {

// Stops the whole run for an unknown id, since there would be no entry to refer to. The entry
// returned belongs to the catalogue.
const ModelDescription &model(const char *id)
{
    const ModelDescription *m = ModelCatalog::find(QString::fromLatin1(id));
    if (!m)
        qFatal("no model %s", id);
    return *m;
}

} // namespace

class TestModelCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void models()
    {
        QCOMPARE(ModelCatalog::modelIds(),
                 QStringList({"qv-tarn", "qv-vell", "qv-kiro", "qv-morv", "qv-ravo"}));
        // find() accepts an id in another case and with a trailing line break. byId() is strict,
        // as modelFacts() checks for case.
        QCOMPARE(ModelCatalog::find("QV-Kiro\r\n")->name, QString("Kiro"));
        QVERIFY(!ModelCatalog::find("qv-other"));
    }

    void slotLists_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("probe"); // "index=name" pairs
        QTest::newRow("tarn") << "qv-tarn" << 22
                              << QStringList{"0=1", "14=15", "15=Up", "17=P1", "21=Right"};
        QTest::newRow("vell") << "qv-vell" << 5 << QStringList{"0=1", "4=5"};
        QTest::newRow("kiro") << "qv-kiro" << 41
                              << QStringList{"19=20", "20=P2", "25=Z3", "28=Z4", "31=AA", "40=Right"};
        QTest::newRow("morv") << "qv-morv" << 31
                              << QStringList{"4=P1", "9=P2", "14=Z1", "19=Z2", "23=A", "30=Down3"};
        // Ravo's names and indexes do not keep one distance: Z2 at 11 pushes the slot named 12 to
        // index 12, and Z3 at 17 makes the slot named 22 land on 23. A number in a name cannot be
        // used as an index.
        QTest::newRow("ravo") << "qv-ravo" << 54
                              << QStringList{"10=11", "11=Z2", "12=12", "17=Z3", "23=22", "24=XX",
                                             "41=V1", "50=Bwd", "51=Right", "52=V2", "53=V3"};
    }

    void slotLists()
    {
        QFETCH(QString, id);
        QFETCH(int, count);
        QFETCH(QStringList, probe);
        const ModelDescription &m = *ModelCatalog::find(id);
        QCOMPARE(m.slotCount(), count);
        // The set drops duplicates, so equal sizes prove the names unique. slotIndex() depends on
        // that to lead back from a name to one index.
        QCOMPARE(QSet<QString>(m.functions.begin(), m.functions.end()).size(), count);
        for (const QString &p : probe) {
            const int index = p.section('=', 0, 0).toInt();
            QCOMPARE(m.functions.at(index), p.section('=', 1));
            QCOMPARE(m.slotIndex(p.section('=', 1)), index);
        }
        const QMap<QString, QString> keys = m.keyMap();
        QCOMPARE(keys.size(), count);
        for (const QString &v : keys)
            QVERIFY(v.isEmpty());
    }

    void namedFunctionLists()
    {
        QCOMPARE(arrayKiroFunction().size(), 41);
        QCOMPARE(arrayRavoFunction().last(), QString("V3"));
        QCOMPARE(arrayTarnFunction().at(18), QString("Fwd"));
    }

    void defaultParams()
    {
        const QMap<QString, int> tarn = model("qv-tarn").defaultParams();
        QCOMPARE(tarn.value("mouseVel"), 50);
        QCOMPARE(tarn.value("senseFwd"), 4);
        QVERIFY(!tarn.contains("led"));
        // QMap returns its keys sorted, so this is the complete list in alphabetical order and
        // also proves that Vell has no stick or mouse parameters.
        QCOMPARE(model("qv-vell").defaultParams().keys(),
                 QList<QString>({"channel", "keyboard", "keyboardLength", "version", "wheelVel"}));
        const QMap<QString, int> morv = model("qv-morv").defaultParams();
        QVERIFY(morv.contains("mode") && morv.contains("ledA") && !morv.contains("rotation"));
        QVERIFY(!morv.contains("senseFwd"));
        const QMap<QString, int> ravo = model("qv-ravo").defaultParams();
        QCOMPARE(ravo.value("keyboardLength"), 1);
        QVERIFY(ravo.contains("ledR") && ravo.contains("ledB") && ravo.contains("releaseWait"));
        QVERIFY(!ravo.contains("ledA"));
        // Holds for all models: an entry of presetOrder or editableParams() must be a parameter
        // the model has. The message names the model and key, since a plain failure inside the
        // loop would not.
        for (const ModelDescription &m : ModelCatalog::all()) {
            for (const QString &key : m.presetOrder)
                QVERIFY2(m.hasParam(key), qPrintable(m.id + " " + key));
            for (const QString &key : m.editableParams())
                QVERIFY2(m.hasParam(key), qPrintable(m.id + " " + key));
            QCOMPARE(m.defaultParams().value("keyboardLength"), int(m.codeSpace));
        }
    }

    // The facts each model brings besides its tables, read by identification, firmware, macros
    // and the screens.
    void modelFacts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("minimumFirmware");
        QTest::addColumn<QString>("firmware31");
        QTest::addColumn<QStringList>("variants"); // normal, mirrored
        QTest::addColumn<int>("macroSlots");
        QTest::newRow("tarn") << "qv-tarn" << 4 << "QV-Tarn-v31.hex" << QStringList{"std", "flip"} << 0;
        QTest::newRow("vell") << "qv-vell" << 4 << "QV-Vell-v31.hex" << QStringList{"std", "flip"} << 12;
        QTest::newRow("kiro") << "qv-kiro" << 28 << "QV-Kiro-v31.hex" << QStringList{"std", "flip"} << 12;
        QTest::newRow("morv") << "qv-morv" << 0 << "QV-Morv-v31.hex" << QStringList{"rh", "lh"} << 12;
        QTest::newRow("ravo") << "qv-ravo" << 0 << "QV-Ravo-v31.bin" << QStringList{"std", "flip"} << 60;
    }
    void modelFacts()
    {
        QFETCH(QString, id);
        QFETCH(int, minimumFirmware);
        QFETCH(QString, firmware31);
        QFETCH(QStringList, variants);
        QFETCH(int, macroSlots);
        const ModelDescription &m = model(qPrintable(id));
        QCOMPARE(m.minimumFirmware, minimumFirmware);
        QCOMPARE(m.firmwareFileName(31), firmware31);
        QCOMPARE(m.variantFromDirection(0), variants.at(0));
        QCOMPARE(m.variantFromDirection(1), variants.at(1));
        QCOMPARE(m.macroSlots.size(), macroSlots);
        // Addresses are compared, so byId() must return the very entry that find() returned, not
        // an equal copy.
        QCOMPARE(ModelCatalog::byId(id), &m);
        QVERIFY(!ModelCatalog::byId(id.toUpper()));
    }

    void choiceLists()
    {
        QCOMPARE(arraySensitivity().size(), 9);
        // The order runs from High4 at 0 to Low4 at 8 with Normal in the middle at 4, the value
        // that defaultParams() expects for Tarn's senseFwd.
        QCOMPARE(arraySensitivity().indexOf("Normal"), 4);
        QCOMPARE(arraySensitivity().indexOf("High4"), 0);
        QCOMPARE(arraySensitivity().indexOf("Low4"), 8);
        QCOMPARE(kiroMode(), QStringList({"Game", "Work", "Mouse", "Pad"}));
        QCOMPARE(ravoStickEmulate(), QStringList({"Left Stick", "Right Stick", "Left and View"}));
        QCOMPARE(morvLedStatus(), QStringList({"OFF", "ON", "Only A ON", "Only B ON"}));
        QCOMPARE(kiroLed(), QStringList({"Blue", "Green"}));
        QCOMPARE(arrayWheelSpeed().size(), 24);
        QCOMPARE(arrayWheelSpeed().indexOf("24"), 23);
        QCOMPARE(ravoChannel().first(), QString("1"));
        QCOMPARE(ravoChannel().last(), QString("10"));
        QCOMPARE(model("qv-vell").channels, QStringList({"A"}));
        QVERIFY(!model("qv-vell").channelChoice);
    }

    void dumpRequests_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("request");
        // The three-digit models ask with the channel's hundred: index 0 gives 100, index 1 gives
        // 200.
        QTest::newRow("tarn A") << "qv-tarn" << "A" << 0 << "read100;";
        QTest::newRow("kiro B") << "qv-kiro" << "B" << 1 << "read200;";
        QTest::newRow("vell A") << "qv-vell" << "A" << 0 << "read100;";
        QTest::newRow("ravo 1") << "qv-ravo" << "1" << 0 << "channel01;";
        QTest::newRow("ravo 7") << "qv-ravo" << "7" << 6 << "channel07;";
        // Ravo sends the channel number, index plus one, padded to two digits: 0 gives 01, 9 gives
        // 10.
        QTest::newRow("ravo 10") << "qv-ravo" << "10" << 9 << "channel10;";
        // A channel the model lacks has index -1, and dumpRequest() must turn that into an empty
        // request.
        QTest::newRow("kiro C") << "qv-kiro" << "C" << -1 << "";
        QTest::newRow("vell B") << "qv-vell" << "B" << -1 << "";
        QTest::newRow("ravo 11") << "qv-ravo" << "11" << -1 << "";
    }

    void dumpRequests()
    {
        QFETCH(QString, id);
        QFETCH(QString, channel);
        QFETCH(int, index);
        QFETCH(QString, request);
        const ModelDescription &m = *ModelCatalog::find(id);
        QCOMPARE(m.channelIndex(channel), index);
        QCOMPARE(m.dumpRequest(index), request);
    }

    // Cells as the memory map gives them: "main/first/second/flag", "-" for none.
    void keyCells_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("cells");
        // Right is Kiro's slot 40. Its cells on channel B are 200 + 40, 250 + 40 and 500 + 40;
        // channel A has each 100 lower.
        QTest::newRow("kiro B Right") << "qv-kiro" << 1 << "Right" << "240/290/540/-";
        QTest::newRow("kiro A Right") << "qv-kiro" << 0 << "Right" << "140/190/440/-";
        QTest::newRow("tarn A 1") << "qv-tarn" << 0 << "1" << "100/150/400/-";
        QTest::newRow("vell A 5") << "qv-vell" << 0 << "5" << "104/154/404/-";
        QTest::newRow("ravo 1 1") << "qv-ravo" << 0 << "1" << "1000/2000/2050/6000";
        // For channel index c and slot s the cells are 1000 + 100c + s, 2000 + 100c + s, 2050 +
        // 100c + s and 6000 + 100c + s. V1 is slot 41 and channel 10 has c = 9, so the first is
        // 1000 + 900 + 41 = 1941.
        QTest::newRow("ravo 10 V1") << "qv-ravo" << 9 << "V1" << "1941/2941/2991/6941";
        QTest::newRow("ravo 10 1") << "qv-ravo" << 9 << "1" << "1900/2900/2950/6900";
        QTest::newRow("ravo 1 Down3") << "qv-ravo" << 0 << "Down3" << "1047/2047/2097/6047";
        // Bwd is slot 50. The second modifiers begin 50 cells after the first, so a first modifier
        // cell for it would be the second one of slot 0; it has neither.
        QTest::newRow("ravo 3 Bwd") << "qv-ravo" << 2 << "Bwd" << "1250/-/-/6250";
        QTest::newRow("ravo 10 V3") << "qv-ravo" << 9 << "V3" << "1953/-/-/6953";
    }

    void keyCells()
    {
        QFETCH(QString, id);
        QFETCH(int, channel);
        QFETCH(QString, slot);
        QFETCH(QString, cells);
        const ModelDescription &m = *ModelCatalog::find(id);
        const MemoryMap &map = m.memoryMap();
        const int s = m.slotIndex(slot);
        auto text = [](std::optional<int> v) { return v ? QString::number(*v) : QString("-"); };
        QCOMPARE(QStringList({text(map.mainSlot(channel, s)), text(map.firstModifier(channel, s)),
                              text(map.secondModifier(channel, s)),
                              text(map.functionFlag(channel, s))})
                     .join('/'),
                 cells);
        // Both modifiers missing puts two dashes between slashes. A three-digit row ends in a
        // single dash, for the flag, and does not match.
        QCOMPARE(m.hasModifierCells(s), !cells.contains("/-/-/"));
        QCOMPARE(map.keyCell(channel, s, 1), map.firstModifier(channel, s));
    }

    // Ravo's slots 50 to 53 must not reach another slot's modifier cells, nor the macro area.
    void ravoModifierBanksStayApart()
    {
        const ModelDescription &m = model("qv-ravo");
        const MemoryMap &map = m.memoryMap();
        for (int c = 0; c < 10; ++c) {
            QSet<int> seen;
            for (int s = 0; s < m.slotCount(); ++s) {
                for (auto cell : {map.firstModifier(c, s), map.secondModifier(c, s)}) {
                    if (!cell)
                        continue;
                    // Each channel has a block of 100 cells: 2000 to 2099 for the first, 2900 to
                    // 2999 for the tenth.
                    QVERIFY(*cell >= 2000 + 100 * c && *cell < 2100 + 100 * c);
                    QVERIFY2(!seen.contains(*cell), qPrintable(QString::number(*cell)));
                    seen.insert(*cell);
                }
            }
            // Slots 0 to 49 bring two cells each, 100 in all, so the block is exactly full.
            QCOMPARE(seen.size(), 100);
        }
        QVERIFY(!m.hasModifierCells(49 + 1));
        QVERIFY(m.hasModifierCells(49));
    }

    // Three-digit key cells never land on a parameter cell of the channel.
    void threeDigitKeysClearOfParams()
    {
        // Ravo is left out: its key cells have four digits and start at 1000, as keyCells_data()
        // shows.
        for (const char *id : {"qv-tarn", "qv-vell", "qv-kiro", "qv-morv"}) {
            const ModelDescription &m = model(id);
            const MemoryMap &map = m.memoryMap();
            for (int c = 0; c < m.channels.size(); ++c) {
                QSet<int> params;
                // The value is taken without a test, so the map must give a cell for all seven
                // keys on these four models, even for keys absent from the model's own parameters.
                for (const char *key : {"wheelVel", "senseFwd", "senseRight", "stickMode",
                                        "rotation", "mouseVel", "mode"})
                    params.insert(*map.channelParam(c, key));
                // On Kiro's channel A the main cells are 100 to 140 and the first modifiers 150 to
                // 190; wheelVel at 142 lies in the gap between them.
                for (int s = 0; s < m.slotCount(); ++s) {
                    for (int kind = 0; kind < 3; ++kind)
                        QVERIFY(!params.contains(*map.keyCell(c, s, kind)));
                }
            }
        }
    }

    void paramCells_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address"); // as sent; "" when none
        QTest::newRow("kiro B mode") << "qv-kiro" << 1 << "mode" << "298";
        QTest::newRow("kiro B mouse") << "qv-kiro" << 1 << "mouseVel" << "297";
        QTest::newRow("kiro B rotation") << "qv-kiro" << 1 << "rotation" << "296";
        QTest::newRow("kiro A wheel") << "qv-kiro" << 0 << "wheelVel" << "142";
        QTest::newRow("tarn B senseBwd") << "qv-tarn" << 1 << "senseBwd" << "245";
        QTest::newRow("tarn A stick") << "qv-tarn" << 0 << "stickMode" << "147";
        QTest::newRow("vell wheel") << "qv-vell" << 0 << "wheelVel" << "142";
        QTest::newRow("kiro led") << "qv-kiro" << 1 << "led" << "901";
        QTest::newRow("kiro ledA") << "qv-kiro" << 1 << "ledA" << "905";
        QTest::newRow("morv ledB") << "qv-morv" << 0 << "ledB" << "906";
        QTest::newRow("tarn keyboard") << "qv-tarn" << 1 << "keyboard" << "907";
        QTest::newRow("tarn stick X") << "qv-tarn" << 0 << "stickX" << "902";
        QTest::newRow("kiro angle") << "qv-kiro" << 0 << "stickAngle" << "904";
        QTest::newRow("tarn releaseWait") << "qv-tarn" << 0 << "releaseWait" << "";
        // Ravo gives each channel 50 cells from 100 on: index 2 gives 100 + 2 * 50 = 200, sent as
        // 0200. mouseVel adds 11, so channel 2 has 150 + 11 = 161.
        QTest::newRow("ravo 3 mode") << "qv-ravo" << 2 << "mode" << "0200";
        QTest::newRow("ravo 10 mode") << "qv-ravo" << 9 << "mode" << "0550";
        QTest::newRow("ravo 2 mouse") << "qv-ravo" << 1 << "mouseVel" << "0161";
        QTest::newRow("ravo 1 led") << "qv-ravo" << 0 << "led" << "0101";
        QTest::newRow("ravo 1 ledR") << "qv-ravo" << 0 << "ledR" << "0102";
        QTest::newRow("ravo 2 ledB") << "qv-ravo" << 1 << "ledB" << "0154";
        QTest::newRow("ravo 1 senseFwd") << "qv-ravo" << 0 << "senseFwd" << "0105";
        QTest::newRow("ravo 1 senseRight") << "qv-ravo" << 0 << "senseRight" << "0108";
        QTest::newRow("ravo 1 stick") << "qv-ravo" << 0 << "stickMode" << "0109";
        QTest::newRow("ravo 1 wheel") << "qv-ravo" << 0 << "wheelVel" << "0110";
        QTest::newRow("ravo 10 rotation") << "qv-ravo" << 9 << "rotation" << "0562";
        QTest::newRow("ravo keyboard") << "qv-ravo" << 4 << "keyboard" << "0004";
        QTest::newRow("ravo releaseWait") << "qv-ravo" << 0 << "releaseWait" << "0005";
        QTest::newRow("ravo stick Y") << "qv-ravo" << 0 << "stickY" << "0002";
        QTest::newRow("ravo ledA") << "qv-ravo" << 0 << "ledA" << "";
    }

    void paramCells()
    {
        QFETCH(QString, id);
        QFETCH(int, channel);
        QFETCH(QString, key);
        QFETCH(QString, address);
        const MemoryMap &map = ModelCatalog::find(id)->memoryMap();
        const std::optional<int> cell = map.paramCell(channel, key);
        QCOMPARE(cell ? map.addressText(*cell) : QString(), address);
    }

    void writeCommands()
    {
        const MemoryMap &kiro = model("qv-kiro").memoryMap();
        // The value follows the address directly and a semicolon ends the command, so 298 and 2
        // give 2982;. The address must keep its full width, or the place where the value starts
        // would be lost.
        QCOMPARE(kiro.writeCommand(298, 2), QString("2982;"));
        QCOMPARE(kiro.writeCommand(*kiro.mainSlot(1, 40), 97), QString("24097;"));
        const MemoryMap &ravo = model("qv-ravo").memoryMap();
        // The leading zero of 0161 has to stay: without it the first four digits would be 1617.
        QCOMPARE(ravo.writeCommand(*ravo.paramCell(1, "mouseVel"), 73), QString("016173;"));
        QCOMPARE(ravo.writeCommand(*ravo.functionFlag(0, 0), 1), QString("60001;"));
    }

    void readConversions_data()
    {
        QTest::addColumn<int>("conversion");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // 255 is a special reading: each conversion has its own answer, 0 for the wheel, 50 for
        // the mouse, while rotation and as-is leave it.
        QTest::newRow("wheel 255") << int(ReadConversion::WheelSpeed) << 255 << 0;
        QTest::newRow("wheel 23") << int(ReadConversion::WheelSpeed) << 23 << 23;
        QTest::newRow("mouse 255") << int(ReadConversion::MouseSpeed) << 255 << 50;
        QTest::newRow("mouse 0") << int(ReadConversion::MouseSpeed) << 0 << 0;
        QTest::newRow("rotation 255") << int(ReadConversion::Rotation) << 255 << 255;
        QTest::newRow("rotation 7") << int(ReadConversion::Rotation) << 7 << 1;
        QTest::newRow("led 255") << int(ReadConversion::LedCondition) << 255 << 1;
        QTest::newRow("led 3") << int(ReadConversion::LedCondition) << 3 << 3;
        // The two colours answer oppositely: A gives 0 for 255 and 1 for 0, B gives 1 for 255 and
        // 0 for 0.
        QTest::newRow("ledA 255") << int(ReadConversion::LedColorA) << 255 << 0;
        QTest::newRow("ledA 0") << int(ReadConversion::LedColorA) << 0 << 1;
        QTest::newRow("ledB 255") << int(ReadConversion::LedColorB) << 255 << 1;
        QTest::newRow("ledB 0") << int(ReadConversion::LedColorB) << 0 << 0;
        QTest::newRow("as is 255") << int(ReadConversion::AsIs) << 255 << 255;
    }

    void readConversions()
    {
        QFETCH(int, conversion);
        QFETCH(int, value);
        QFETCH(int, expected);
        QCOMPARE(convertReadValue(ReadConversion(conversion), value), expected);
    }

    void keyboardLayoutChoice()
    {
        // 255 and 0 both choose layout 0. Numbers with no layout, such as 7 and -1, give nothing
        // rather than a default.
        QCOMPARE(layoutForKeyboardValue(255), std::optional<int>(0));
        QCOMPARE(layoutForKeyboardValue(0), std::optional<int>(0));
        QCOMPARE(layoutForKeyboardValue(1), std::optional<int>(1));
        QCOMPARE(layoutForKeyboardValue(3), std::optional<int>(3));
        QCOMPARE(layoutForKeyboardValue(7), std::nullopt);
        QCOMPARE(layoutForKeyboardValue(-1), std::nullopt);
    }

    void readSettings()
    {
        const ModelDescription &kiro = model("qv-kiro");
        QCOMPARE(kiro.singleValues, QStringList({"version", "keyboard"}));
        QCOMPARE(kiro.singleValuePauseMs, 100);
        QCOMPARE(kiro.afterDumpPauseMs, 1000);
        const ModelDescription &ravo = model("qv-ravo");
        QCOMPARE(ravo.singleValues, QStringList({"version", "releaseWait", "keyboard"}));
        QCOMPARE(ravo.singleValuePauseMs, 10);
        QCOMPARE(ravo.afterDumpPauseMs, 100);
        QCOMPARE(ravo.dumpParamRules.size(), 13);
        // The 13 rules have indexes 0 to 12; rotation is last, just as its cell 0562 lies 12 past
        // channel 10's first cell, 0550.
        QCOMPARE(ravo.dumpParamRules.at(12).key, QString("rotation"));
    }
};

// No window system is needed: this main creates a QCoreApplication. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestModelCatalog)
#include "test_model_catalog.moc"
