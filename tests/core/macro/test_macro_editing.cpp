// The list rules of the macro editor: where a command is added, dragged, and what stays selected.
#include "macro/MacroCommand.h"
#include "macro/MacroEditing.h"

#include <QTest>

using namespace qv;

// Checks the list arithmetic of MacroEditing and the command text rules of MacroCommand as plain
// function calls, with no editor or device behind them. Most tests come in pairs: a _data()
// function fills a table of named rows, and Qt Test runs the function of the same name once per
// row, fetching inputs by column name. The column names are strings, so a renamed column has to be
// changed in both halves. Rows count from 0, and -1 stands for no selection.
class TestMacroEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An addPosition of 0 means below the selected row and 1 means above it. Below gives selected
    // + 1, so row 0 yields 1. With nothing selected that sum would be 0, the top, so -1 is a case
    // of its own that appends.
    void insertIndex_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("addPosition");
        QTest::addColumn<int>("index");
        QTest::newRow("nothing selected, below: appended") << -1 << 0 << 3;
        QTest::newRow("nothing selected, above: appended") << -1 << 1 << 3;
        QTest::newRow("first selected, above: becomes the first") << 0 << 1 << 0;
        QTest::newRow("first selected, below: becomes the second") << 0 << 0 << 1;
        QTest::newRow("last selected, below: appended") << 2 << 0 << 3;
    }
    void insertIndex()
    {
        QFETCH(int, selected);
        QFETCH(int, addPosition);
        QTEST(MacroEditing::insertIndex(selected, addPosition, 3), "index");
    }

    // The target counts gaps in the list as it stood before the drag. Moving "a" from 0 to 2 drops
    // it before "c"; once "a" is taken out that gap is index 1, which gives b, a, c. A target of 3
    // is therefore valid for three rows, while a source of 3 is not.
    void dragging_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("down one: dropped before row 2") << 0 << 2 << QStringList{"b", "a", "c"};
        QTest::newRow("to the end") << 0 << 3 << QStringList{"b", "c", "a"};
        QTest::newRow("up to the top") << 2 << 0 << QStringList{"c", "a", "b"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"a", "b", "c"};
        QTest::newRow("outside: unchanged") << 3 << 0 << QStringList{"a", "b", "c"};
    }
    void dragging()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QStringList commands{"a", "b", "c"};
        MacroEditing::move(commands, from, to);
        QTEST(commands, "result");
    }

    // The second column is the count after the removal. The selection stays at the same number
    // unless that row is gone: removing row 2 with two left gives 1, and removing the only row
    // gives -1.
    void selectionAfterRemoval_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("selected");
        QTest::newRow("the only one") << 0 << 0 << -1;
        QTest::newRow("the last one") << 2 << 2 << 1;
        QTest::newRow("in the middle") << 1 << 2 << 1;
    }
    void selectionAfterRemoval()
    {
        QFETCH(int, removed);
        QFETCH(int, remaining);
        QTEST(MacroEditing::selectionAfterRemoval(removed, remaining), "selected");
    }

    void keyPicks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("command");
        QTest::newRow("plain key") << "Write Key" << "a" << "Write Key => a";
        QTest::newRow("combination cut after the first +") << "Press Key" << "L-Ctrl + R-Alt + a" << "Press Key => R-Alt + a";
        // The picked label overrides the requested kind: a macro cannot be pressed or released
        // like a key, so "Release Key" is dropped.
        QTest::newRow("macro label makes a Macro command") << "Release Key" << "Macro.3" << "Macro => Macro.3";
        QTest::newRow("nothing picked") << "Write Key" << "" << "";
    }
    void keyPicks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, picked);
        QTEST(MacroCommand::fromKeyPick(kind, picked), "command");
    }

    // With a limit of 12, a result of 0 means the answer was refused, which works because slots
    // count from 1.
    void macroNumbers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("number");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("12, the last") << "12" << 12;
        QTest::newRow("13") << "13" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("the old value untouched") << "Macro.3" << 0;
        QTest::newRow("words") << "three" << 0;
    }
    void macroNumbers()
    {
        QFETCH(QString, answer);
        QTEST(MacroCommand::macroNumber(answer, 12), "number");
    }

    void commandsSplitAtTheFirstArrow()
    {
        // The value itself starts with "=>", so splitting at the last arrow would cut it in the
        // wrong place.
        const MacroCommand::Parts parts = MacroCommand::split("Write Key => => ");
        QCOMPARE(parts.kind, QString("Write Key"));
        QCOMPARE(parts.value, QString("=> "));
        QCOMPARE(MacroCommand::kindCode("Press Key"), 1);
        QCOMPARE(MacroCommand::kindCode("Macro"), 6);
        // Kind names are matched by exact case, and 0 is the code for an unknown one.
        QCOMPARE(MacroCommand::kindCode("macro"), 0);
    }
};

QTEST_GUILESS_MAIN(TestMacroEditing)
#include "test_macro_editing.moc"
