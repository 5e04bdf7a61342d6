/*
 * Feeds short hand-written dumps to DumpParser and checks what a screen would end up showing. A
 * dump line is a cell address directly followed by a value: 10097 is cell 100 with value 97, while
 * qv-ravo has addresses one digit longer, so 105097 is cell 1050 with value 97. parserFor builds a
 * parser for one model, channel and layout, parse pushes text through feed and then finish, and
 * Maps folds the returned updates into the maps the tests compare. Updates are applied in the
 * order they are returned, since a key text is built on the one before it.
 */
#include "catalog/ModelCatalog.h"
#include "device/DumpParser.h"
#include "device/KeyText.h"
#include "keys/KeyCatalog.h"

#include <QTest>

using namespace qv;

namespace {

// The maps a screen keeps, filled the way the reader fills them.
struct Maps
{
    // Slot name to the whole text shown for it, such as "1 : a". A slot that no update touched has
    // no entry, which the tests tell apart from an empty key, "1 : ".
    QMap<QString, QString> keyTexts;
    QMap<QString, int> params;
    // Counts updates, not slots: three lines for one slot give 3 here but a single entry in
    // keyTexts.
    int keyUpdates = 0;

    void apply(const QList<DumpUpdate> &updates)
    {
        for (const DumpUpdate &u : updates) {
            if (u.kind == DumpUpdate::Kind::Param) {
                params[u.name] = u.value;
            } else {
                // The text stored so far goes back in, so a modifier line can be joined to the key
                // an earlier line put there. A new slot starts from an empty string.
                keyTexts[u.name] = keyContentUpdate(keyTexts.value(u.name), u.name, u.label, u.cell);
                ++keyUpdates;
            }
        }
    }
};

// The id has to be one the catalog knows, because the result of the lookup is dereferenced
// directly. Codes and labels are taken from the same code space, and only the labels depend on the
// layout.
DumpParser parserFor(const char *id, int channel, int layout)
{
    const ModelDescription &m = *ModelCatalog::find(QString::fromLatin1(id));
    const int space = int(m.codeSpace);
    return DumpParser(m, channel, KeyCatalog::codes(space), KeyCatalog::labels(layout, space));
}

// Feeds the pieces one by one, then ends the fetch.
Maps parse(DumpParser &parser, const QStringList &pieces)
{
    Maps maps;
    for (const QString &piece : pieces)
        maps.apply(parser.feed(piece));
    // A last line without a line feed comes out of finish, so these updates have to be applied as
    // well.
    maps.apply(parser.finish());
    return maps;
}

} // namespace

class TestDumpParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kiroChannelBComposesModifiers()
    {
        DumpParser parser = parserFor("qv-kiro", 1, 0);
        // Cells 240, 290 and 540 all belong to slot "Right" on this channel. 97 in 240 sets a, 255
        // in 290 adds no modifier, and 129 in 540 adds L-Shift.
        const Maps maps = parse(parser, {"24097\r\n290255\r\n540129\r\n"});
        QCOMPARE(maps.keyTexts.value("Right"), QString("Right : L-Shift + a"));
        QCOMPARE(maps.keyUpdates, 3);
        QCOMPARE(parser.badLineCount(), 0);
    }

    void twoModifiers()
    {
        // a, L-Shift inner, L-Ctrl outer.
        DumpParser parser = parserFor("qv-tarn", 0, 0);
        const Maps maps = parse(parser, {"10097\n150129\n400128\n"});
        QCOMPARE(maps.keyTexts.value("1"), QString("1 : L-Ctrl + L-Shift + a"));
    }

    void keyTexts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("text"); // "-" when the slot is not touched
        QTest::newRow("code 0 is no key") << "qv-kiro" << 0 << 0 << "1000\n" << "1" << "1 : ";
        QTest::newRow("255 is no key") << "qv-kiro" << 0 << 0 << "100255\n" << "1" << "1 : ";
        // A code outside the table yields no update at all, while 0 and 255 in the rows above do
        // produce one, with an empty key.
        QTest::newRow("unknown code") << "qv-kiro" << 0 << 0 << "100254\n" << "1" << "-";
        QTest::newRow("azerty a is q") << "qv-kiro" << 0 << 2 << "10097\n" << "1" << "1 : q";
        QTest::newRow("azerty 1 is &") << "qv-morv" << 0 << 2 << "10049\n" << "1" << "1 : &";
        QTest::newRow("jis underscore") << "qv-tarn" << 0 << 1 << "100152\n" << "1" << "1 : _";
        QTest::newRow("jis us underscore") << "qv-tarn" << 0 << 1 << "10095\n" << "1" << "1 : =";
        // Code 152 is known in this layout but has no label, so the slot gets an empty key instead
        // of staying untouched.
        QTest::newRow("qwerty jis key") << "qv-tarn" << 0 << 0 << "100152\n" << "1" << "1 : ";
        QTest::newRow("qwertz y") << "qv-vell" << 0 << 3 << "104121\n" << "5" << "5 : z";
        QTest::newRow("modifier without key") << "qv-kiro" << 0 << 0 << "150129\n" << "1" << "1 : L-Shift + ";
        QTest::newRow("channel A lines on B") << "qv-kiro" << 1 << 0 << "14097\n" << "Right" << "Right : a";
        QTest::newRow("kiro slot beyond") << "qv-tarn" << 0 << 0 << "12297\n" << "Right" << "-";
        QTest::newRow("ravo macro 11") << "qv-ravo" << 0 << 0 << "1000298\n" << "1" << "1 : Macro.11";
        QTest::newRow("ravo num6") << "qv-ravo" << 0 << 0 << "1000230\n" << "1" << "1 : Num6";
        QTest::newRow("ravo ch 7 key") << "qv-ravo" << 6 << 0 << "160097\n" << "1" << "1 : a";
        QTest::newRow("ravo other channel") << "qv-ravo" << 6 << 0 << "100097\n" << "1" << "-";
        // A key cell on this model is 1000 + 100 * channel + slot, so channel 6 and slot 41 give
        // 1641. The modifier cells start from 2000 and 2050 in the same way, giving 2641 and 2691.
        QTest::newRow("ravo ch7 modifiers")
            << "qv-ravo" << 6 << 0 << "164197\n2641129\n2691128\n" << "V1" << "V1 : L-Ctrl + L-Shift + a";
        QTest::newRow("ravo Bwd main") << "qv-ravo" << 0 << 0 << "105097\n" << "Bwd" << "Bwd : a";
        QTest::newRow("ravo jis key 4") << "qv-ravo" << 0 << 1 << "10004\n" << "1" << "1 : 半全";
    }

    void keyTexts()
    {
        QFETCH(QString, id);
        QFETCH(int, channel);
        QFETCH(int, layout);
        QFETCH(QString, dump);
        QFETCH(QString, slot);
        QFETCH(QString, text);
        DumpParser parser = parserFor(qPrintable(id), channel, layout);
        const Maps maps = parse(parser, {dump});
        // The "-" default marks a missing entry, so an untouched slot cannot pass for one with an
        // empty text.
        QCOMPARE(maps.keyTexts.value(slot, "-"), text);
    }

    // Ravo's slots 50-53 have no modifier cells: the lines of the cells the formulas would give
    // them belong to slots 0-3 (and to the next channel), and never reach "Bwd" .. "V3".
    void ravoSlotsWithoutModifiers()
    {
        DumpParser parser = parserFor("qv-ravo", 0, 0);
        // For slot 50 the formulas would give 2000 + 50 and 2050 + 50. Cell 2050 is really the
        // outer modifier of slot 0, and 2100 is the inner modifier of slot 0 on the next channel.
        const Maps maps = parse(parser, {"105097\n2050129\n2100128\n"});
        QCOMPARE(maps.keyTexts.value("Bwd"), QString("Bwd : a"));
        QCOMPARE(maps.keyTexts.value("1"), QString("1 : L-Shift + "));
        // Two entries, "Bwd" and "1", show that the line for cell 2100 left no trace under another
        // name.
        QCOMPARE(maps.keyTexts.size(), 2);
    }

    void params_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value"); // -1: not set
        // In these models 255 is replaced by a value that depends on the parameter: 0 for wheelVel
        // here, 50 for mouseVel, and 1, 0 and 1 for led, ledA and ledB further down.
        QTest::newRow("wheel 255") << "qv-kiro" << 0 << "142255\n" << "wheelVel" << 0;
        QTest::newRow("wheel 23") << "qv-tarn" << 1 << "24223\n" << "wheelVel" << 23;
        QTest::newRow("mouse 255") << "qv-tarn" << 0 << "197255\n" << "mouseVel" << 50;
        QTest::newRow("mouse 73") << "qv-morv" << 0 << "19773\n" << "mouseVel" << 73;
        QTest::newRow("mode") << "qv-kiro" << 1 << "2982\n" << "mode" << 2;
        QTest::newRow("senseFwd") << "qv-tarn" << 0 << "1438\n" << "senseFwd" << 8;
        QTest::newRow("senseRight") << "qv-kiro" << 0 << "1463\n" << "senseRight" << 3;
        QTest::newRow("stick") << "qv-kiro" << 0 << "1472\n" << "stickMode" << 2;
        // Rotation keeps 255 as it is, whereas the 7 in the next row is reduced to 1.
        QTest::newRow("kiro rotation off") << "qv-kiro" << 1 << "296255\n" << "rotation" << 255;
        QTest::newRow("kiro rotation on") << "qv-kiro" << 1 << "2967\n" << "rotation" << 1;
        QTest::newRow("tarn no rotation") << "qv-tarn" << 0 << "1961\n" << "rotation" << -1;
        QTest::newRow("morv no mode") << "qv-morv" << 0 << "1982\n" << "mode" << -1;
        QTest::newRow("morv no sense") << "qv-morv" << 0 << "1438\n" << "senseFwd" << -1;
        QTest::newRow("vell wheel") << "qv-vell" << 0 << "1425\n" << "wheelVel" << 5;
        QTest::newRow("vell no mouse") << "qv-vell" << 0 << "19777\n" << "mouseVel" << -1;
        QTest::newRow("led 255") << "qv-kiro" << 0 << "901255\n" << "led" << 1;
        QTest::newRow("led 2") << "qv-morv" << 0 << "9012\n" << "led" << 2;
        QTest::newRow("ledA 255") << "qv-kiro" << 0 << "905255\n" << "ledA" << 0;
        // ledA is turned round, a 0 in the cell giving 1, while ledB below keeps its 0.
        QTest::newRow("ledA 0") << "qv-kiro" << 0 << "9050\n" << "ledA" << 1;
        QTest::newRow("ledB 255") << "qv-morv" << 1 << "906255\n" << "ledB" << 1;
        QTest::newRow("ledB 0") << "qv-morv" << 1 << "9060\n" << "ledB" << 0;
        QTest::newRow("tarn no led") << "qv-tarn" << 0 << "9012\n" << "led" << -1;
        QTest::newRow("900 ignored") << "qv-kiro" << 0 << "9005\n" << "channel" << -1;
        QTest::newRow("ravo ch1 mode") << "qv-ravo" << 0 << "01003\n" << "mode" << 3;
        // Parameter cells on this model move by 50 per channel: mode is at 100 for channel 0 and
        // at 100 + 6 * 50 = 400 for channel 6.
        QTest::newRow("ravo ch7 mode") << "qv-ravo" << 6 << "04002\n" << "mode" << 2;
        QTest::newRow("ravo ch7 rotation") << "qv-ravo" << 6 << "04121\n" << "rotation" << 1;
        QTest::newRow("ravo 255 as is") << "qv-ravo" << 0 << "0110255\n" << "wheelVel" << 255;
        QTest::newRow("ravo ledB") << "qv-ravo" << 1 << "0154100\n" << "ledB" << 100;
        QTest::newRow("ravo other channel") << "qv-ravo" << 1 << "01003\n" << "mode" << -1;
        QTest::newRow("ravo device cell") << "qv-ravo" << 0 << "00042\n" << "keyboard" << -1;
    }

    void params()
    {
        QFETCH(QString, id);
        QFETCH(int, channel);
        QFETCH(QString, dump);
        QFETCH(QString, key);
        QFETCH(int, value);
        DumpParser parser = parserFor(qPrintable(id), channel, 0);
        const Maps maps = parse(parser, {dump});
        QCOMPARE(maps.params.value(key, -1), value);
    }

    void lineSplitAcrossPieces()
    {
        DumpParser parser = parserFor("qv-kiro", 0, 0);
        Maps maps;
        // The piece ends inside an address, so the parser has to hold back the 14 until the rest
        // of the line arrives.
        maps.apply(parser.feed("10097\n14"));
        QCOMPARE(maps.params.value("wheelVel", -1), -1);
        maps.apply(parser.feed("23\n"));
        QCOMPARE(maps.params.value("wheelVel", -1), 3); // 142 with 3
        maps.apply(parser.finish());
        QCOMPARE(parser.lineCount(), 2);
        QCOMPARE(maps.keyTexts.value("1"), QString("1 : a"));
    }

    void singleCharacterPieces()
    {
        const QString dump = "24097\r\n290255\r\n540129\r\n2982";
        DumpParser parser = parserFor("qv-kiro", 1, 0);
        QStringList pieces;
        // Even the carriage return and the line feed of one line end arrive in separate calls
        // here.
        for (const QChar c : dump)
            pieces << QString(c);
        const Maps maps = parse(parser, pieces);
        QCOMPARE(maps.keyTexts.value("Right"), QString("Right : L-Shift + a"));
        QCOMPARE(maps.params.value("mode"), 2); // the last line, without a line feed
        QCOMPARE(parser.lineCount(), 4);
    }

    // A line whose address or value is not a number is skipped alone.
    void badLinesEndOnlyThemselves_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("dump");
        QTest::addColumn<int>("bad");
        QTest::newRow("ravo four characters") << "qv-ravo" << "0105\n01104\n" << 1;
        QTest::newRow("value letters") << "qv-kiro" << "142x\n1424\n" << 1;
        QTest::newRow("address letters") << "qv-kiro" << "1x23\n1424\n" << 1;
        // The carriage return makes this line four characters long, so it is read as a line and
        // fails for want of a value. The bare 142 in the next row has only three and is passed
        // over without being counted.
        QTest::newRow("address only") << "qv-kiro" << "142\r\n1424\n" << 1;
        QTest::newRow("three characters skipped") << "qv-kiro" << "142\n1424\n" << 0;
        QTest::newRow("ravo three characters") << "qv-ravo" << "010\n01104\n" << 0;
        QTest::newRow("empty lines") << "qv-kiro" << "\n\r\n1424\n\n" << 0;
    }

    void badLinesEndOnlyThemselves()
    {
        QFETCH(QString, id);
        QFETCH(QString, dump);
        QFETCH(int, bad);
        DumpParser parser = parserFor(qPrintable(id), 0, 0);
        const Maps maps = parse(parser, {dump});
        QCOMPARE(parser.badLineCount(), bad);
        // Each dump has a good line with value 4 after the odd one, which shows that parsing
        // carried on.
        QCOMPARE(maps.params.value("wheelVel", -1), 4);
    }
};

QTEST_GUILESS_MAIN(TestDumpParser)
#include "test_dump_parser.moc"
