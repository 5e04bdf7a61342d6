// The one text form of a key assignment, "slot : assignment", made and read back in one place.
#include "keys/KeyAssignment.h"

#include <QTest>
#include <QVariant>

using namespace qv;

class TestKeyAssignment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("text");
        QTest::addRow("key") << "Right" << "L-Shift + a" << "Right : L-Shift + a";
        QTest::addRow("cleared") << "Right" << "" << "Right : ";
        QTest::addRow("the colon key") << "1" << ":" << "1 : :";
        QTest::addRow("a label holding the separator") << "1" << ": : x" << "1 : : : x";
        QTest::addRow("macro command, no slot") << "" << "a" << " : a";
    }
    void text()
    {
        QFETCH(QString, slot);
        QFETCH(QString, assignment);
        QFETCH(QString, text);
        const KeyAssignment key{slot, assignment};
        QCOMPARE(key.text(), text);
        // Every button's text reads back as what made it.
        if (!slot.isEmpty())
            QCOMPARE(KeyAssignment::fromKeyText(slot, text), key);
    }

    // A keyTexts entry read back. The key selection used to cut its caption at the first " : "
    // wherever it stood, while the key writes took a leading " : " as no assignment; now only
    // the entries are read, by the writes' rule, and the key selection is handed the value.
    void fromKeyText_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("assignment");
        QTest::addRow("assigned") << "Right : L-Shift + a" << "L-Shift + a";
        QTest::addRow("cleared") << "Right : " << "";
        QTest::addRow("never read") << "" << "";
        QTest::addRow("the colon key") << "1 : :" << ":";
        QTest::addRow("first separator only") << "1 : : : x" << ": : x";
        QTest::addRow("separator at the start") << " : a" << "";
        QTest::addRow("no separator") << "Right" << "";
    }
    void fromKeyText()
    {
        QFETCH(QString, keyText);
        QFETCH(QString, assignment);
        QCOMPARE(KeyAssignment::fromKeyText("Right", keyText), (KeyAssignment{"Right", assignment}));
    }

    // The key selection hands the value back through a QVariant, compared as a value.
    void travelsInAVariant()
    {
        const KeyAssignment key{"3", "L-Ctrl + F5"};
        const QVariant held = QVariant::fromValue(key);
        QCOMPARE(held.value<KeyAssignment>(), key);
        QCOMPARE(held, QVariant::fromValue(KeyAssignment{"3", "L-Ctrl + F5"}));
        QVERIFY(held != QVariant::fromValue(KeyAssignment{"4", "L-Ctrl + F5"}));
        QVERIFY(held != QVariant::fromValue(KeyAssignment{"3", "F5"}));
    }
};

QTEST_GUILESS_MAIN(TestKeyAssignment)
#include "test_key_assignment.moc"
