/*
 * Checks the text form of a key selection: up to two modifiers and a key, joined by " + ". One
 * table drives apply, where row 1 sets the inner modifier beside the key and row 2 the outer one
 * in front of it. The other table takes a selection apart into outer, inner and key. Each row
 * carries its whole input as text, so rows share no state and can run alone.
 */
#include "keyselection/ModifierCombination.h"

#include <QTest>

using namespace qv;

class TestModifierCombination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row presses one button on top of the previous row's result.
    void sequence_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("modifier");
        QTest::addColumn<QString>("after");
        QTest::addRow("inner onto a key") << "a" << 1 << "L-Ctrl" << "L-Ctrl + a";
        QTest::addRow("inner replaced") << "L-Ctrl + a" << 1 << "R-Alt" << "R-Alt + a";
        QTest::addRow("outer on top") << "R-Alt + a" << 2 << "L-Shift" << "L-Shift + R-Alt + a";
        QTest::addRow("outer replaced") << "L-Shift + R-Alt + a" << 2 << "L-Alt" << "L-Alt + R-Alt + a";
        QTest::addRow("inner replaced, outer kept") << "L-Alt + R-Alt + a" << 1 << "L-Command"
                                                    << "L-Alt + L-Command + a";
        // Row 2 needs an inner modifier to stand in front of; without one the selection comes back
        // unchanged.
        QTest::addRow("outer needs an inner") << "a" << 2 << "L-Shift" << "a";
        // With no key there is nothing to modify, so neither row may leave a lone modifier behind.
        QTest::addRow("empty stays empty row 1") << "" << 1 << "L-Shift" << "";
        QTest::addRow("empty stays empty row 2") << "" << 2 << "L-Shift" << "";
        // The two places are filled independently: an equal inner modifier does not stop the outer
        // one.
        QTest::addRow("same modifier twice") << "L-Shift + a" << 2 << "L-Shift" << "L-Shift + L-Shift + a";
        // The key may itself be a plus, so a bare "+" cannot be the separator: "L-Ctrl + +" is
        // L-Ctrl and the key +.
        QTest::addRow("plus key") << "+" << 1 << "L-Ctrl" << "L-Ctrl + +";
        QTest::addRow("plus key inner replaced") << "L-Ctrl + +" << 1 << "R-Ctrl" << "R-Ctrl + +";
        QTest::addRow("number pad plus") << "L-Alt + Num+" << 2 << "R-Shift" << "R-Shift + L-Alt + Num+";
    }

    void sequence()
    {
        QFETCH(QString, before);
        QFETCH(int, row);
        QFETCH(QString, modifier);
        QFETCH(QString, after);
        QCOMPARE(ModifierCombination::apply(before, row, modifier), after);
    }

    void parts_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("key");
        QTest::addRow("key") << "a" << "" << "" << "a";
        // A single modifier counts as the inner one; the outer part stays empty.
        QTest::addRow("inner") << "L-Ctrl + a" << "" << "L-Ctrl" << "a";
        QTest::addRow("both") << "L-Shift + R-Alt + a" << "L-Shift" << "R-Alt" << "a";
        QTest::addRow("plus") << "L-Ctrl + +" << "" << "L-Ctrl" << "+";
        QTest::addRow("empty") << "" << "" << "" << "";
        // Read as the key writes read it: the middle of four parts is one inner part.
        QTest::addRow("four parts") << "a + b + c + d" << "a" << "b + c" << "d";
    }

    void parts()
    {
        QFETCH(QString, selection);
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        QFETCH(QString, key);
        QCOMPARE(ModifierCombination::outerOf(selection), outer);
        QCOMPARE(ModifierCombination::innerOf(selection), inner);
        QCOMPARE(ModifierCombination::keyOf(selection), key);
    }
};

QTEST_GUILESS_MAIN(TestModifierCombination)
#include "test_modifiercombination.moc"
