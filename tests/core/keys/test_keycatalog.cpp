/*
 * Pins the key tables, and the KeyCatalog conversions over them, to fixed codes and labels. The
 * tables are parallel: one index names the same key in a code table and in its label tables.
 * Layouts 0 to 3 are US, JIS, AZERTY and QWERTZ. Space 0 uses one-byte codes, while space 1 has
 * its own keyboard part plus a function part from 256 up. The early tests check sizes, uniqueness
 * and single rows of the raw tables, and the later ones check conversions that depend on those
 * properties.
 */
#include "keys/KeyCatalog.h"
#include "keys/KeyTables.h"

#include <QSet>
#include <QTest>

using namespace qv;

namespace {

// Pairs a table with a name for failure messages. The labels are held by reference, so the table
// accessors must return references to lists that outlive this struct; a list returned by value
// would be gone before it is read.
struct NamedLabels
{
    const char *name;
    const QStringList &labels;
};

// The raw tables before KeyCatalog combines them: four one-byte layouts, four extended keyboard
// layouts and the function part, which has a single label table for all layouts.
QList<NamedLabels> allLabelTables()
{
    return {{"qwerty", arrayKeyQwerty()},       {"jis", arrayKeyQwertyJis()},
            {"azerty", arrayKeyAzerty()},       {"qwertz", arrayKeyQwertz()},
            {"qwertyExt", arrayKeyQwertyExt()}, {"jisExt", arrayKeyQwertyJisExt()},
            {"azertyExt", arrayKeyAzertyExt()}, {"qwertzExt", arrayKeyQwertzExt()},
            {"fn", arrayKeyFn()}};
}

// Both ends are included, so range(69, 70) gives 69 and 70, and range(0, 68) gives 69 values. If
// first is greater than last the list is empty.
QList<int> range(int first, int last)
{
    QList<int> out;
    for (int i = first; i <= last; ++i)
        out.append(i);
    return out;
}

} // namespace

class TestKeyCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A label table shorter or longer than its code table would pair labels with the wrong codes
    // or read past the end, so sizes are fixed before single rows are trusted.
    void tableSizes()
    {
        QCOMPARE(arrayKeyCode().size(), 185);
        for (const QStringList *t : {&arrayKeyQwerty(), &arrayKeyQwertyJis(), &arrayKeyAzerty(), &arrayKeyQwertz()})
            QCOMPARE(t->size(), 185);
        QCOMPARE(arrayKeyCodeExt().size(), 130);
        for (const QStringList *t : {&arrayKeyQwertyExt(), &arrayKeyQwertyJisExt(), &arrayKeyAzertyExt(), &arrayKeyQwertzExt()})
            QCOMPARE(t->size(), 130);
        QCOMPARE(arrayKeyFnCode().size(), 123);
        QCOMPARE(arrayKeyFn().size(), 123);
        // The position in this list is the layout number used by the conversions.
        QCOMPARE(arrayKeyboard(), QStringList({"qwerty", "qwerty-jis", "azerty", "qwertz"}));
        for (int space : {0, 1}) {
            for (int layout = 0; layout < 4; ++layout)
                QCOMPARE(KeyCatalog::labels(layout, space).size(), KeyCatalog::codes(space).size());
        }
        // The 130 extended keyboard rows and the 123 function rows together.
        QCOMPARE(KeyCatalog::codes(1).size(), 253);
    }

    // labelToCode can give only one code per label, so a label occurring twice would make one of
    // the two keys unreachable.
    void labelsOccurOncePerTable()
    {
        // QFAIL returns from the lambda and not from the test, so the tables after a failing one
        // are still checked and reported.
        auto checkUnique = [](const QString &name, const QStringList &labels) {
            QSet<QString> seen;
            for (qsizetype i = 0; i < labels.size(); ++i) {
                // The empty label may repeat: it stands in row 0 and in the row of a key that the
                // layout lacks, such as rows 155 to 157 on US.
                if (labels[i].isEmpty())
                    continue;
                if (seen.contains(labels[i]))
                    QFAIL(qPrintable(QString("%1: label \"%2\" again at %3").arg(name, labels[i]).arg(i)));
                seen.insert(labels[i]);
            }
        };
        for (const NamedLabels &t : allLabelTables())
            checkUnique(t.name, t.labels);
        // The combined lists need their own check, because a label could be unique in the extended
        // keyboard part and in the function part and still occur in both.
        for (int space : {0, 1}) {
            for (int layout = 0; layout < 4; ++layout)
                checkUnique(QString("working %1/%2").arg(layout).arg(space), KeyCatalog::labels(layout, space));
        }
    }

    void codesOccurOncePerSpace()
    {
        for (int space : {0, 1}) {
            const QList<int> &codes = KeyCatalog::codes(space);
            // A set drops duplicates, so equal sizes mean that no code repeats.
            QCOMPARE(QSet<int>(codes.begin(), codes.end()).size(), codes.size());
            // Row 0 is "no key" in both spaces: code 0 with an empty label in each layout.
            QCOMPARE(codes.first(), 0);
            for (int layout = 0; layout < 4; ++layout)
                QCOMPARE(KeyCatalog::labels(layout, space).first(), QString());
        }
        // The keyboard tables stay at or below 253 and the function part starts at 256. That
        // leaves 254 and 255 out of every table, and lets toDeviceForm tell the function part by
        // the size of the code.
        for (int code : arrayKeyCode())
            QVERIFY(code >= 0 && code <= 253);
        for (int code : arrayKeyCodeExt())
            QVERIFY(code >= 0 && code <= 253);
        for (int code : arrayKeyFnCode())
            QVERIFY(code >= 256 && code <= 511);
    }

    // Lists the one-byte rows whose label depends on the layout. An index added or removed here
    // must also be changed in the set of otherRowsAreTheSameInEveryLayout.
    void layoutDifferences_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("labels"); // US, JIS, AZERTY, QWERTZ
        auto row = [](int index, int code, QStringList labels) {
            QTest::addRow("%d", index) << index << code << labels;
        };
        // Up to row 141 the code is the ASCII value of the US label, whatever the other layouts
        // show. Code 97 is "a" on US and "q" on AZERTY, so a code names a key position and not a
        // character.
        row(1, 97, {"a", "a", "q", "a"});
        row(13, 109, {"m", "m", ",", "m"});
        row(17, 113, {"q", "q", "a", "q"});
        row(23, 119, {"w", "w", "z", "w"});
        // QWERTZ swaps these two: code 121 shows "z" and code 122 shows "y".
        row(25, 121, {"y", "y", "y", "z"});
        row(26, 122, {"z", "z", "w", "y"});
        row(27, 49, {"1", "1", "&", "1"});
        row(28, 50, {"2", "2", "\u00e9", "2"});
        row(29, 51, {"3", "3", "\"", "3"});
        row(30, 52, {"4", "4", "'", "4"});
        row(31, 53, {"5", "5", "(", "5"});
        row(32, 54, {"6", "6", "-", "6"});
        row(33, 55, {"7", "7", "\u00e8", "7"});
        row(34, 56, {"8", "8", "_", "8"});
        row(35, 57, {"9", "9", "\u00e7", "9"});
        row(36, 48, {"0", "0", "\u00e0", "0"});
        row(65, 44, {",", ",", ";", ","});
        row(66, 45, {"-", "-", ")", "\u00df"});
        row(67, 46, {".", ".", ":", "."});
        row(68, 47, {"/", "/", "!", "-"});
        row(72, 59, {";", ";", "m", "\u00f6"});
        row(73, 58, {":", "+", "M", "\u00d6"});
        row(80, 91, {"[", "@", "^", "\u00fc"});
        row(81, 93, {"]", "[", "$", "+"});
        row(82, 60, {"<", "<", ".", ";"});
        row(83, 62, {">", ">", "/", ":"});
        row(84, 43, {"+", "~", "+", "`"});
        row(85, 92, {"\\", "]", "*", "#"});
        row(91, 61, {"=", "^", "=", "\u00b4"});
        row(137, 34, {"\"", "*", "%", "\u00c4"});
        row(138, 39, {"'", ":", "\u00f9", "\u00e4"});
        // An empty label means that the layout has no such key, although the row and its code
        // remain so that the indexes stay parallel.
        row(139, 96, {"`", "", "\u00b2", "^"});
        row(140, 126, {"~", "", "", "\u00b0"});
        row(141, 95, {"_", "=", "\u00b0", "?"});
        // From here on the keys exist on JIS only. Their codes 150 to 156 become 1 to 7 in the
        // extended space.
        row(155, 150, {"", "\uffe5", "", ""});
        row(156, 151, {"", "|", "", ""});
        row(157, 152, {"", "_", "", ""});
        row(175, 153, {"", "\u534a\u5168", "", ""});
        row(180, 154, {"", "\u30ab\u3072", "", ""});
        row(181, 155, {"", "\u5909\u63db", "", ""});
        row(182, 156, {"", "\u7121\u5909\u63db", "", ""});
    }

    void layoutDifferences()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(QStringList, labels);
        QCOMPARE(arrayKeyCode().at(index), code);
        QCOMPARE(arrayKeyQwerty().at(index), labels[0]);
        QCOMPARE(arrayKeyQwertyJis().at(index), labels[1]);
        QCOMPARE(arrayKeyAzerty().at(index), labels[2]);
        QCOMPARE(arrayKeyQwertz().at(index), labels[3]);
    }

    // Every row outside the difference table carries the US label in all four layouts.
    void otherRowsAreTheSameInEveryLayout()
    {
        // The same indexes as the rows of layoutDifferences_data.
        const QSet<int> differing{1,  13, 17, 23, 25, 26, 27, 28,  29,  30,  31,  32,  33,  34,  35,  36,  65, 66, 67,
                                  68, 72, 73, 80, 81, 82, 83, 84,  85,  91,  137, 138, 139, 140, 141, 155, 156, 157,
                                  175, 180, 181, 182};
        for (int i = 0; i < 185; ++i) {
            const bool same = arrayKeyQwerty()[i] == arrayKeyQwertyJis()[i] && arrayKeyQwerty()[i] == arrayKeyAzerty()[i]
                && arrayKeyQwerty()[i] == arrayKeyQwertz()[i];
            // Fails in both directions: when an unlisted row differs between layouts, and when a
            // listed row turns out to be the same in all four.
            QVERIFY2(same != differing.contains(i), qPrintable(QString::number(i)));
        }
    }

    void oneByteAnchors_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        // Mostly the edges of blocks, where a shifted or missing row shows up. Codes do not simply
        // follow the index: Macro.10 at 151 is 228, but Macro.11 at 152 is 252, since 229 belongs
        // to Sleep.
        const QList<std::tuple<int, int, const char *>> rows{
            {0, 0, ""},          {26, 122, "z"},        {27, 49, "1"},           {37, 177, "ESC"},
            {38, 32, "Space"},   {39, 179, "Tab"},      {40, 129, "L-Shift"},    {45, 134, "R-Alt"},
            {46, 218, "Up"},     {49, 215, "Right"},    {52, 176, "Enter"},      {53, 194, "F1"},
            {64, 205, "F12"},    {69, 230, "Channel"},  {70, 131, "L-Command"},  {78, 235, "WheelBwd"},
            {79, 193, "CapsLock"}, {86, 209, "INS"},    {89, 211, "PageUp"},     {90, 214, "PageDown"},
            {92, 15, "NumLock"}, {97, 20, "NumEnter"},  {104, 27, "Num7"},       {107, 30, "Num0"},
            {108, 31, "Num."},   {109, 1, "Pad1"},      {122, 14, "Pad14"},      {123, 238, "Pad15"},
            {124, 240, "F13"},   {135, 251, "F24"},     {136, 236, "Channel-Alt"}, {142, 219, "Macro.1"},
            {151, 228, "Macro.10"}, {152, 252, "Macro.11"}, {153, 253, "Macro.12"}, {154, 229, "Sleep"},
            {158, 206, "PrintScr"}, {164, 190, "TiltRight"}, {165, 180, "Mode-Game"}, {171, 186, "PadSTK-L-and-V"},
            {172, 191, "VolUp"}, {174, 239, "VolMute"}, {176, 166, "PadUp"},      {179, 169, "PadRight"},
            {183, 171, "Wheel2"}, {184, 172, "Wheel3"}};
        // The label goes into the row name as well, so a failure names the key and not just its
        // index.
        for (const auto &[index, code, label] : rows)
            QTest::addRow("%d %s", index, label) << index << code << QString::fromUtf8(label);
    }

    void oneByteAnchors()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(QString, label);
        QCOMPARE(arrayKeyCode().at(index), code);
        QCOMPARE(arrayKeyQwerty().at(index), label);
    }

    // The extended keyboard part holds the same keys as the one-byte table, two blocks renumbered.
    void extRenumbering_data()
    {
        // The three lists are read in parallel: the row in the extended table, the row of the same
        // key in the one-byte table, and the extended code. Together the extended rows run from 0
        // to 129 without a gap, so the whole keyboard part is covered.
        QTest::addColumn<QList<int>>("extIndices");
        QTest::addColumn<QList<int>>("oneByteIndices");
        QTest::addColumn<QList<int>>("codes"); // empty: as in the one-byte table
        QTest::addRow("0-68 as there") << range(0, 68) << range(0, 68) << QList<int>();
        // The indexes drift apart by one here because one-byte row 69, Channel, has no counterpart
        // in the extended keyboard part. The codes stay the same.
        QTest::addRow("commands") << range(69, 70) << QList<int>{70, 71} << QList<int>{131, 135};
        QTest::addRow("; :") << range(71, 72) << QList<int>{72, 73} << QList<int>{59, 58};
        QTest::addRow("CapsLock") << QList<int>{73} << QList<int>{79} << QList<int>{193};
        QTest::addRow("brackets") << range(74, 79) << range(80, 85) << QList<int>{91, 93, 60, 62, 43, 92};
        QTest::addRow("INS-PageDown") << range(80, 84) << range(86, 90) << QList<int>{209, 210, 213, 211, 214};
        QTest::addRow("=") << QList<int>{85} << QList<int>{91} << QList<int>{61};
        // The number pad moves up by 204: NumLock goes from 15 to 219 and Num7 from 27 to 231. In
        // the one-byte space 219 is Macro.1, so a number means nothing without its space.
        QTest::addRow("number pad") << range(86, 102) << range(92, 108) << range(219, 235);
        QTest::addRow("F13-F24") << range(103, 114) << range(124, 135) << range(240, 251);
        QTest::addRow("quotes") << range(115, 119) << range(137, 141) << QList<int>{34, 39, 96, 126, 95};
        // The JIS keys take low codes that the one-byte space gives to pad keys; there, code 1 is
        // Pad1. In the extended space Pad1 is 256.
        QTest::addRow("JIS yen bar _") << range(120, 122) << range(155, 157) << QList<int>{1, 2, 3};
        QTest::addRow("PrintScr-Pause") << range(123, 125) << range(158, 160) << QList<int>{206, 207, 208};
        QTest::addRow("JIS 4") << range(126, 129) << QList<int>{175, 180, 181, 182} << QList<int>{4, 5, 6, 7};
    }

    void extRenumbering()
    {
        QFETCH(QList<int>, extIndices);
        QFETCH(QList<int>, oneByteIndices);
        QFETCH(QList<int>, codes);
        // Keeps the loop from reading past the end of the second list when a data row is edited
        // unevenly.
        QCOMPARE(extIndices.size(), oneByteIndices.size());
        // Must be in the same layout order as the list below, since one layout number indexes
        // both.
        const QList<const QStringList *> ext{&arrayKeyQwertyExt(), &arrayKeyQwertyJisExt(), &arrayKeyAzertyExt(),
                                             &arrayKeyQwertzExt()};
        const QList<const QStringList *> one{&arrayKeyQwerty(), &arrayKeyQwertyJis(), &arrayKeyAzerty(), &arrayKeyQwertz()};
        for (qsizetype k = 0; k < extIndices.size(); ++k) {
            const int e = extIndices[k];
            const int o = oneByteIndices[k];
            // Where codes are given, the list needs one for each index. An empty list means that
            // the key kept its one-byte code.
            QCOMPARE(arrayKeyCodeExt().at(e), codes.isEmpty() ? arrayKeyCode().at(o) : codes[k]);
            for (int layout = 0; layout < 4; ++layout)
                QCOMPARE(ext[layout]->at(e), one[layout]->at(o));
        }
    }

    void functionPart_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        // First and last entries of most blocks. Codes jump between blocks while indexes do not:
        // Pad15 at index 14 is 270 and PadUp at index 15 is 276.
        const QList<std::tuple<int, int, const char *>> rows{
            {0, 256, "Pad1"},        {14, 270, "Pad15"},       {15, 276, "PadUp"},       {18, 279, "PadRight"},
            {19, 280, "PadSTK-L"},   {21, 282, "PadSTK-L-and-V"}, {22, 288, "Macro.1"},  {32, 298, "Macro.11"},
            {81, 347, "Macro.60"},   {82, 352, "L-Click"},     {86, 356, "WheelBwd"},    {90, 360, "TiltRight"},
            {91, 365, "VolUp"},      {93, 367, "VolMute"},     {94, 370, "Wheel2"},      {95, 371, "Wheel3"},
            {96, 480, "Ch-"},        {97, 481, "Ch+"},         {98, 482, "Ch1"},         {107, 491, "Ch10"},
            {108, 494, "Ch1-Alt"},   {117, 503, "Ch10-Alt"},   {118, 506, "Mode-Game"},  {121, 509, "Mode-Pad"},
            {122, 511, "Sleep"}};
        for (const auto &[index, code, label] : rows)
            QTest::addRow("%d %s", index, label) << index << code << QString::fromUtf8(label);
    }

    // Also compares a row with its successor when both labels share their first two characters.
    // The successor only needs a higher code, so the step from Pad15 to PadUp passes. The bound on
    // the index keeps the last row, 122, from looking past the table.
    void functionPart()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(QString, label);
        QCOMPARE(arrayKeyFnCode().at(index), code);
        QCOMPARE(arrayKeyFn().at(index), label);
        // Consecutive within each block: the neighbours of a block's first entry follow on.
        if (index + 1 < 123 && arrayKeyFn().at(index + 1).startsWith(label.left(2)))
            QVERIFY(arrayKeyFnCode().at(index + 1) > code);
    }

    void unusedFunctionCodes()
    {
        // The gaps between the blocks, 133 codes in all.
        QList<int> unused = range(271, 275) + range(283, 287) + range(348, 351) + range(361, 364) + QList<int>{368, 369}
            + range(372, 479) + QList<int>{492, 493, 504, 505, 510};
        const QList<int> &codes = arrayKeyFnCode();
        for (int code : unused)
            QVERIFY2(!codes.contains(code), qPrintable(QString::number(code)));
        // 133 unused and 123 used codes make 256, the count of values from 256 to 511. As the used
        // codes are unique and within that range, each value is accounted for as one or the other.
        QCOMPARE(unused.size() + codes.size(), 256);
    }

    // Each row must convert both ways, so apart from 0 itself a code with an empty label does not
    // belong here: the empty label always converts back to 0.
    void conversions_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        QTest::addRow("0 is no key") << 0 << 0 << 0 << "";
        QTest::addRow("AZERTY 97 is q") << 2 << 0 << 97 << "q";
        QTest::addRow("AZERTY 113 is a") << 2 << 0 << 113 << "a";
        QTest::addRow("AZERTY ext 97 is q") << 2 << 1 << 97 << "q";
        // The JIS "_" key is 152 in one space and 3 in the other. Code 95, which is "_" on US,
        // shows "=" on JIS, so looking up "_" must not give 95.
        QTest::addRow("JIS _ is 152") << 1 << 0 << 152 << "_";
        QTest::addRow("JIS ext _ is 3") << 1 << 1 << 3 << "_";
        QTest::addRow("JIS US _ shows =") << 1 << 0 << 95 << "=";
        QTest::addRow("JIS : is 39") << 1 << 0 << 39 << ":";
        QTest::addRow("JIS 半全") << 1 << 0 << 153 << "\u534a\u5168";
        QTest::addRow("JIS ext 無変換") << 1 << 1 << 7 << "\u7121\u5909\u63db";
        QTest::addRow("QWERTZ y is 122") << 3 << 0 << 122 << "y";
        // The same number is a different key in each space, so both are tested with 230.
        QTest::addRow("230 one-byte Channel") << 0 << 0 << 230 << "Channel";
        QTest::addRow("230 extended Num6") << 0 << 1 << 230 << "Num6";
        // The reverse case: one label with two codes, 252 in the one-byte space and 298 in the
        // extended one.
        QTest::addRow("Macro.11 one-byte") << 0 << 0 << 252 << "Macro.11";
        QTest::addRow("Macro.11 extended") << 0 << 1 << 298 << "Macro.11";
        QTest::addRow("Macro.60 extended") << 2 << 1 << 347 << "Macro.60";
        QTest::addRow("Num7 one-byte") << 3 << 0 << 27 << "Num7";
        QTest::addRow("Num7 extended") << 3 << 1 << 231 << "Num7";
        QTest::addRow("Ch3-Alt") << 1 << 1 << 496 << "Ch3-Alt";
        QTest::addRow("Sleep extended") << 0 << 1 << 511 << "Sleep";
        QTest::addRow("backslash") << 0 << 0 << 92 << "\\";
    }

    void conversions()
    {
        QFETCH(int, layout);
        QFETCH(int, space);
        QFETCH(int, code);
        QFETCH(QString, label);
        QCOMPARE(KeyCatalog::codeToLabel(code, layout, space), std::optional<QString>(label));
        QCOMPARE(KeyCatalog::labelToCode(label, layout, space), std::optional<int>(code));
    }

    // Separates two outcomes that are easy to confuse: an empty label is a valid answer meaning no
    // key, while nullopt means that the value or the arguments are unknown.
    void noKeyAndUnknownValues()
    {
        for (int space : {0, 1}) {
            for (int layout = 0; layout < 4; ++layout) {
                // 255 is in no table but still reads as no key. The way back gives 0, so 255 does
                // not survive a round trip.
                QCOMPARE(KeyCatalog::codeToLabel(255, layout, space), std::optional<QString>(""));
                QCOMPARE(KeyCatalog::labelToCode("", layout, space), std::optional<int>(0));
                QCOMPARE(KeyCatalog::codeToLabel(254, layout, space), std::nullopt);
                QCOMPARE(KeyCatalog::labelToCode("NoSuchKey", layout, space), std::nullopt);
            }
        }
        // A function code asked for in the one-byte space, then a code from a gap of the function
        // part in the extended space.
        QCOMPARE(KeyCatalog::codeToLabel(300, 0, 0), std::nullopt);
        QCOMPARE(KeyCatalog::codeToLabel(372, 0, 1), std::nullopt);
        QCOMPARE(KeyCatalog::labelToCode("Ch1", 0, 0), std::nullopt);    // Ravo's channel keys
        QCOMPARE(KeyCatalog::labelToCode("Channel", 0, 1), std::nullopt); // and the others' one
        // A layout or space out of range gives nullopt even for input that is otherwise valid. The
        // empty label normally converts to 0, but not under layout -1.
        QCOMPARE(KeyCatalog::codeToLabel(97, 4, 0), std::nullopt);
        QCOMPARE(KeyCatalog::codeToLabel(97, 0, 2), std::nullopt);
        QCOMPARE(KeyCatalog::labelToCode("", -1, 0), std::nullopt);
        // The list accessors answer an unknown layout or space with an empty list, so a caller
        // must not take the first element unchecked.
        QVERIFY(KeyCatalog::labels(0, 7).isEmpty());
        QVERIFY(KeyCatalog::codes(-1).isEmpty());
    }

    // A JIS-only key has no label elsewhere, and "" converts back to 0, never to the JIS code.
    void jisKeysElsewhere()
    {
        // Every layout except 1, which is JIS.
        for (int layout : {0, 2, 3}) {
            for (int code : {150, 151, 152, 153, 154, 155, 156})
                QCOMPARE(KeyCatalog::codeToLabel(code, layout, 0), std::optional<QString>(""));
            // The same seven keys under their extended codes.
            for (int code : {1, 2, 3, 4, 5, 6, 7})
                QCOMPARE(KeyCatalog::codeToLabel(code, layout, 1), std::optional<QString>(""));
            QCOMPARE(KeyCatalog::labelToCode("", layout, 0), std::optional<int>(0));
            QCOMPARE(KeyCatalog::labelToCode("", layout, 1), std::optional<int>(0));
        }
    }

    // Starts from a US label and expects what the given layout shows for the same key. US "a" is
    // code 97, which AZERTY labels "q".
    void layoutLabels_data()
    {
        QTest::addColumn<QString>("us");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("space");
        QTest::addColumn<QString>("shown");
        QTest::addRow("a azerty") << "a" << 2 << 0 << "q";
        QTest::addRow("1 azerty ext") << "1" << 2 << 1 << "&";
        // JIS has no key for the grave accent. The result is an empty label and not nullopt,
        // because the US label itself is known.
        QTest::addRow("grave jis") << "`" << 1 << 0 << "";
        QTest::addRow("[ qwertz ext") << "[" << 3 << 1 << "\u00fc";
        QTest::addRow("Ch1 ext") << "Ch1" << 1 << 1 << "Ch1";
        QTest::addRow("Num7 azerty") << "Num7" << 2 << 0 << "Num7";
    }

    void layoutLabels()
    {
        QFETCH(QString, us);
        QFETCH(int, layout);
        QFETCH(int, space);
        QFETCH(QString, shown);
        QCOMPARE(KeyCatalog::layoutLabel(us, layout, space), std::optional<QString>(shown));
    }

    // Gives nullopt when the US label is not in the space, as Ch1 is not in the one-byte one, or
    // when the layout does not exist.
    void layoutLabelUnknown()
    {
        QCOMPARE(KeyCatalog::layoutLabel("Ch1", 0, 0), std::nullopt);
        QCOMPARE(KeyCatalog::layoutLabel("a", 9, 0), std::nullopt);
    }

    // Function, number-pad, game-pad and macro labels do not depend on the layout.
    void layoutFreeLabels()
    {
        for (int space : {0, 1}) {
            const QStringList &us = KeyCatalog::labels(0, space);
            for (qsizetype i = 0; i < us.size(); ++i) {
                const QString &l = us[i];
                // The prefixes are case-sensitive and longer than one character, so plain letter
                // keys, whose labels do change with the layout, are not caught by them.
                const bool layoutFree = l.startsWith("Num") || l.startsWith("Pad") || l.startsWith("Macro.")
                    || l.startsWith("Ch") || l.startsWith("Mode-") || l == "Sleep" || l.startsWith("Vol");
                if (!layoutFree)
                    continue;
                // Starts at 1 because layout 0 is the reference.
                for (int layout = 1; layout < 4; ++layout)
                    QCOMPARE(KeyCatalog::labels(layout, space).at(i), l);
            }
        }
    }

    // Codes below 256 keep their value with flag 0. From 256 up the value is the code less 256
    // with flag 1: 298 becomes 42 and 511 becomes 255. The value alone is ambiguous, as Pad1 has
    // value 0, so it has to travel with its flag.
    void deviceForm_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("flag");
        QTest::addRow("keyboard") << 97 << 97 << 0;
        QTest::addRow("253") << 253 << 253 << 0;
        QTest::addRow("Pad1") << 256 << 0 << 1;
        QTest::addRow("Macro.11") << 298 << 42 << 1;
        QTest::addRow("Sleep") << 511 << 255 << 1;
    }

    void deviceForm()
    {
        QFETCH(int, code);
        QFETCH(int, value);
        QFETCH(int, flag);
        QCOMPARE(KeyCatalog::toDeviceForm(code), (KeyCatalog::DeviceForm{value, flag}));
    }

    // Four layouts exist, so 4 is the first number past the end and gives an empty name.
    void layoutNames()
    {
        QCOMPARE(KeyCatalog::layoutName(1), QString("qwerty-jis"));
        QCOMPARE(KeyCatalog::layoutName(4), QString());
    }
};

// Builds a main without a GUI application, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestKeyCatalog)
#include "test_keycatalog.moc"
