// The one reading of an assignment text, shared by the key writes and the key selection.
#include "settings/AssignmentText.h"

#include <QTest>

using namespace qv;

// Each row is checked both ways: the text splits into the expected parts, and joining those parts
// gives back the same text.
class TestAssignmentText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("label");
        QTest::addRow("no key") << "" << "" << "" << "";
        QTest::addRow("label") << "a" << "" << "" << "a";
        // A single modifier counts as the inner one; the outer one is filled only when there are
        // two joiners.
        QTest::addRow("inner") << "L-Ctrl + a" << "" << "L-Ctrl" << "a";
        QTest::addRow("outer and inner") << "R-Alt + L-Shift + F5" << "R-Alt" << "L-Shift" << "F5";
        QTest::addRow("the plus key") << "+" << "" << "" << "+";
        // The joiner is a plus with a blank on both sides. It matches once here, after "L-Ctrl",
        // and what remains is the label "+".
        QTest::addRow("the plus key with a modifier") << "L-Ctrl + +" << "" << "L-Ctrl" << "+";
        QTest::addRow("number pad plus") << "L-Alt + Num+" << "" << "L-Alt" << "Num+";
        QTest::addRow("plus without blanks is a label") << "a+b" << "" << "" << "a+b";
        // Four parts: split at the first and the last joiner; the middle stays whole.
        QTest::addRow("a + b + c + d") << "a + b + c + d" << "a" << "b + c" << "d";
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        QFETCH(QString, label);
        const AssignmentText parts = AssignmentText::split(text);
        QCOMPARE(parts.outerModifier, outer);
        QCOMPARE(parts.innerModifier, inner);
        QCOMPARE(parts.label, label);
        QCOMPARE(parts.hasModifiers(), !outer.isEmpty() || !inner.isEmpty());
        // Holds for the four-part row too: "a", "b + c" and "d" join to the original text.
        QCOMPARE(parts.join(), text);
    }
};

QTEST_GUILESS_MAIN(TestAssignmentText)
#include "test_assignment_text.moc"
