/*
 * Pins down the text form of a preset: composing it, parsing it back, and splitting one key
 * assignment into modifiers and label. A preset is the model id on the first line, then a line for
 * each key slot, then a line for each parameter, with " :_ " between name and value. The tests
 * work on strings alone and share no state, so they can run in any order. Qt Test calls a method
 * once for each row that its _data namesake fills in.
 */
#include "settings/AssignmentText.h"
#include "settings/PresetFile.h"

#include <QTest>

using namespace qv;

class TestPresetFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void composesByteExact()
    {
        const QList<QPair<QString, QString>> keys{{"1", "L-Ctrl + a"}, {"2", ""}, {"3", "b"}, {"4", ""}, {"5", "R-Alt + L-Shift + F5"}};
        const QList<QPair<QString, int>> params{{"wheelVel", 3}};
        // The id comes out in lower case, an empty assignment keeps the space after its separator,
        // and the last line has no line end.
        QCOMPARE(PresetFile::compose("QV-Vell", keys, params),
                 QStringLiteral("qv-vell\n1 :_ L-Ctrl + a\n2 :_ \n3 :_ b\n4 :_ \n5 :_ R-Alt + L-Shift + F5\nwheelVel :_ 3"));
    }

    void readsEveryLineEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("line feed") << QStringLiteral("qv-vell\n1 :_ a\n2 :_ \n3 :_ \n4 :_ \n5 :_ \nwheelVel :_ 7");
        QTest::newRow("CR LF") << QStringLiteral("qv-vell\r\n1 :_ a\r\n2 :_ \r\n3 :_ \r\n4 :_ \r\n5 :_ \r\nwheelVel :_ 7");
        QTest::newRow("CR") << QStringLiteral("qv-vell\r1 :_ a\r2 :_ \r3 :_ \r4 :_ \r5 :_ \rwheelVel :_ 7");
        QTest::newRow("capital id") << QStringLiteral("QV-VELL\n1 :_ a\n2 :_ \n3 :_ \n4 :_ \n5 :_ \nwheelVel :_ 7");
    }
    void readsEveryLineEnd()
    {
        QFETCH(QString, text);
        const PresetFile file = PresetFile::parse(text);
        QVERIFY(file.isFor("qv-vell"));
        QCOMPARE(file.assignment(0), std::optional<QString>("a"));
        // Present but empty is an empty string; std::nullopt is kept for a slot without a readable
        // line.
        QCOMPARE(file.assignment(4), std::optional<QString>(""));
        // The first argument is the number of key slots: parameter 0 sits at line index 1 + 5 + 0
        // = 6, after the id and five keys.
        const auto wheel = file.parameter(5, 0);
        QCOMPARE(wheel.state, PresetFile::ValueState::Value);
        QCOMPARE(wheel.value, 7);
    }

    void cutsAtEachLineEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Only CR followed by LF is one line end. Here LF ends "a" and CR then ends an empty line.
        QTest::newRow("LF then CR") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("CR then CR LF") << QStringLiteral("a\r\r\nb") << QStringList{"a", "", "b"};
        // A line end at the very end opens one more, empty line.
        QTest::newRow("CR at the end") << QStringLiteral("a\r") << QStringList{"a", ""};
        QTest::newRow("only CR LF") << QStringLiteral("\r\n") << QStringList{"", ""};
        QTest::newRow("no line end") << QStringLiteral("a") << QStringList{"a"};
    }
    void cutsAtEachLineEnd()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(PresetFile::parse(text).lines(), lines);
    }

    void refusesOtherModels()
    {
        QVERIFY(!PresetFile::parse("qv-tarn\n1 :_ a").isFor("qv-kiro"));
        QVERIFY(!PresetFile::parse("").isFor("qv-kiro"));
        // The id line is not trimmed before it is compared.
        QVERIFY(!PresetFile::parse(" qv-kiro").isFor("qv-kiro"));
    }

    void handlesDamagedLines()
    {
        // Line 3 lacks the separator, slot 3 has no line; the parameters are a bare number,
        // a word, and missing.
        const PresetFile file = PresetFile::parse("qv-vell\n1 :_ a\n2 broken\n3 :_ c\n17\nslow");
        QCOMPARE(file.assignment(0), std::optional<QString>("a"));
        QCOMPARE(file.assignment(1), std::nullopt);
        QCOMPARE(file.assignment(2), std::optional<QString>("c"));
        // Slot index 3 sits on the line "17", which has no separator either.
        QCOMPARE(file.assignment(3), std::nullopt);
        // An index past the last line gives no value instead of failing.
        QCOMPARE(file.assignment(9), std::nullopt);

        // With three key slots the parameters begin at line index 4: "17", then "slow", then
        // nothing. Unlike an assignment, a parameter may lack the separator.
        const auto bare = file.parameter(3, 0);
        QCOMPARE(bare.state, PresetFile::ValueState::Value);
        QCOMPARE(bare.value, 17);
        QCOMPARE(file.parameter(3, 1).state, PresetFile::ValueState::NotANumber);
        const auto missing = file.parameter(3, 2);
        QCOMPARE(missing.state, PresetFile::ValueState::Missing);
        // A missing value also reads 0, so only the state tells it from a stored 0.
        QCOMPARE(missing.value, 0);
    }

    void splitsAssignments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("label") << "a" << "" << "" << "a";
        // A lone modifier goes to the inner place; the outer one is filled only when there are
        // two.
        QTest::newRow("one modifier") << "L-Ctrl + a" << "" << "L-Ctrl" << "a";
        QTest::newRow("two modifiers") << "R-Alt + L-Shift + F5" << "R-Alt" << "L-Shift" << "F5";
        // The last plus is the key itself, so cutting at every plus sign would lose it.
        QTest::newRow("plus key") << "L-Shift + +" << "" << "L-Shift" << "+";
        QTest::newRow("modifier without key") << "L-Shift + " << "" << "L-Shift" << "";
    }
    void splitsAssignments()
    {
        QFETCH(QString, text);
        const AssignmentText parts = AssignmentText::split(text);
        QTEST(parts.outerModifier, "outer");
        QTEST(parts.innerModifier, "inner");
        QTEST(parts.label, "label");
    }
};

QTEST_GUILESS_MAIN(TestPresetFile)
#include "test_preset_file.moc"
