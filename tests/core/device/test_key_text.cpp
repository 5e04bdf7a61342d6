/*
 * Runs keyContentUpdate over a table of current text, new label and kind, and compares the
 * composed text, which has the form "1 : modifiers + key".
 */
#include "device/KeyText.h"

#include <QTest>

using namespace qv;

class TestKeyText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compose_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("label");
        // Cast to KeyCellKind: 0 replaces everything after the separator, modifiers included; 1
        // and 2 put the label in front of what is there, and an empty label then changes nothing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first read") << "" << "a" << 0 << "1 : a";
        QTest::newRow("main replaces") << "1 : L-Shift + a" << "b" << 0 << "1 : b";
        QTest::newRow("main empty") << "1 : a" << "" << 0 << "1 : ";
        QTest::newRow("inner modifier") << "1 : a" << "L-Shift" << 1 << "1 : L-Shift + a";
        QTest::newRow("outer modifier") << "1 : L-Shift + a" << "L-Ctrl" << 2 << "1 : L-Ctrl + L-Shift + a";
        QTest::newRow("empty modifier") << "1 : a" << "" << 2 << "1 : a";
        QTest::newRow("modifier, no key") << "1 : " << "L-Alt" << 1 << "1 : L-Alt + ";
        // Text without a number before the separator counts as no content, so the "a" is dropped.
        QTest::newRow("separator at start") << " : a" << "b" << 1 << "1 : b + ";
        QTest::newRow("no separator") << "junk" << "L-Alt" << 1 << "1 : L-Alt + ";
        // The key itself may be a colon; it must survive the split at the separator.
        QTest::newRow("label with colon") << "1 : :" << "L-Shift" << 1 << "1 : L-Shift + :";
    }

    void compose()
    {
        QFETCH(QString, current);
        QFETCH(QString, label);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCOMPARE(keyContentUpdate(current, "1", label, KeyCellKind(kind)), expected);
    }
};

QTEST_GUILESS_MAIN(TestKeyText)
#include "test_key_text.moc"
