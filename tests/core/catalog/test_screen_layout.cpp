// The settings screens' arrangement data: rows, mirror rules, side rows and Device Menu rows.
#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"

#include <QTest>

using namespace qv;

namespace {

// Drops all but the slot names and keeps their order, so a row can be compared as plain text.
QStringList slotsOf(const QList<LayoutKey> &keys)
{
    QStringList names;
    for (const LayoutKey &key : keys)
        names.append(key.slot);
    return names;
}

// The side row as text: key columns as their names joined by ",", the mode panels as "panels".
QStringList describe(const QList<SidePart> &parts)
{
    QStringList out;
    for (const SidePart &part : parts)
        out.append(part.kind == SidePart::Kind::ModePanels ? QStringLiteral("panels") : slotsOf(part.keys).join(u','));
    return out;
}

} // namespace

class TestScreenLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every model has a layout, and every button it shows is a slot of the model, shown once;
    // a typo in a slot name would give a button that writes nowhere.
    void everyShownSlotIsAModelSlot()
    {
        for (const ModelDescription &model : ModelCatalog::all()) {
            const ScreenLayout *layout = ScreenLayout::of(model);
            QVERIFY2(layout, qPrintable(model.id));
            // Started afresh for each model, because different models use the same slot names and
            // only a repeat within one model is an error.
            QStringList seen;
            // On failure QVERIFY2 returns from the lambda alone. The test is marked as failed, but
            // the loops below go on to the next slot, so several bad names can be reported in one
            // run.
            auto check = [&](const QString &slot) {
                QVERIFY2(model.slotIndex(slot) >= 0, qPrintable(model.id + u' ' + slot));
                QVERIFY2(!seen.contains(slot), qPrintable(model.id + u' ' + slot + QStringLiteral(" twice")));
                seen.append(slot);
            };
            // The main rows, the side row and the last row all feed the same list, so a slot that
            // appears in two of these areas is caught as well.
            for (const QStringList &row : layout->mainRows)
                for (const QString &slot : row)
                    check(slot);
            for (const SidePart &part : layout->sideRow)
                for (const LayoutKey &key : part.keys)
                    check(key.slot);
            for (const LayoutKey &key : layout->lastRow)
                check(key.slot);
        }
        // An id without a layout gives a null pointer and not some default arrangement.
        QCOMPARE(ScreenLayout::find(QStringLiteral("qv-none")), nullptr);
    }

    // Checks the flipped rows exactly, then checks separately that flipping neither loses nor
    // repeats one of the 22 main buttons.
    void mirroredRavoShowsEveryMainButtonOnce()
    {
        const ScreenLayout *ravo = ScreenLayout::find(QStringLiteral("qv-ravo"));
        const QList<QStringList> rows = ravo->mainRowsFor(QStringLiteral("flip"));
        // Flipping reverses the keys inside each row and leaves the rows in their order from top
        // to bottom. The rows hold 6, 5, 5 and 6 keys, which makes 22.
        const QList<QStringList> expected{{"6", "5", "4", "3", "2", "1"},
                                          {"11", "10", "9", "8", "7"},
                                          {"16", "15", "14", "13", "12"},
                                          {"22", "21", "20", "19", "18", "17"}};
        QCOMPARE(rows, expected);
        QStringList all;
        for (const QStringList &row : rows)
            all += row;
        // Sorting is by text, so "10" comes before "2". That does no harm, since the expected list
        // is sorted the same way.
        all.sort();
        QStringList oneTo22;
        for (int n = 1; n <= 22; ++n)
            oneTo22.append(QString::number(n));
        oneTo22.sort();
        QCOMPARE(all, oneTo22);
        // The last row is reversed by its own method, independently of mainRowsFor().
        QCOMPARE(slotsOf(ravo->lastRowFor(QStringLiteral("flip"))), QStringList({"Y4", "Y3", "Y2", "Y1"}));
    }

    // Each model has one variant name that means unmirrored, and another name mirrors it, unless
    // the model has a single arrangement. Main keys are 35 high when normal and 40 when mirrored.
    void mirrorRules_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<int>("height");
        QTest::newRow("tarn std") << "qv-tarn" << "std" << false << "1 2 3 4 5" << 35;
        QTest::newRow("tarn flip") << "qv-tarn" << "flip" << true << "5 4 3 2 1" << 40;
        // The text is not checked against a list of known variants: one that is not the normal
        // name counts as mirrored.
        QTest::newRow("tarn unknown variant mirrors") << "qv-tarn" << "Unknown" << true << "5 4 3 2 1" << 40;
        // Vell stays unmirrored even for "flip", and its keys are 40 high all the same, so the
        // height cannot be used to tell whether a layout is mirrored.
        QTest::newRow("vell has one arrangement") << "qv-vell" << "flip" << false << "1 2 3 4 5" << 40;
        QTest::newRow("kiro std") << "qv-kiro" << "std" << false << "1 2 3 4 5" << 35;
        QTest::newRow("morv rh is normal") << "qv-morv" << "rh" << false << "1 2 3 4" << 35;
        QTest::newRow("morv lh") << "qv-morv" << "lh" << true << "4 3 2 1" << 40;
        // The normal name belongs to the model: for morv it is "rh", so the "std" that leaves
        // tarn, kiro and ravo unmirrored mirrors this one.
        QTest::newRow("morv std is not its normal") << "qv-morv" << "std" << true << "4 3 2 1" << 40;
        QTest::newRow("ravo std") << "qv-ravo" << "std" << false << "1 2 3 4 5 6" << 35;
    }
    void mirrorRules()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, variant);
        QFETCH(bool, mirrored);
        QFETCH(QString, firstRow);
        QFETCH(int, height);
        const ScreenLayout *layout = ScreenLayout::find(modelId);
        QCOMPARE(layout->isMirrored(variant), mirrored);
        // The first row is enough to show the direction; the complete set of flipped rows is
        // checked for ravo above.
        QCOMPARE(layout->mainRowsFor(variant).first().join(u' '), firstRow);
        QCOMPARE(layout->mainRowHeightFor(variant), height);
    }

    // One height is expected for each part, in the same order as the parts, with the mode panels
    // counted as a part too.
    void sideRows_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QList<int>>("heights");
        // Tarn's main rows are mirrored by "flip", but neither the order nor the heights of its
        // side row change.
        QTest::newRow("tarn flip keeps its side row")
            << "qv-tarn" << "flip" << QStringList{"panels", "Up,Down"} << QList<int>{35, 35};
        QTest::newRow("kiro std") << "qv-kiro" << "std"
                                  << QStringList{"P2,A,B,X,Y", "panels", "Up,Down", "P3,AA,BB,XX,YY"}
                                  << QList<int>{35, 35, 35, 35};
        // The parts change places as whole blocks while the keys inside each keep their order: P2
        // still comes before A, B, X and Y. Only that P2 block grows from 35 to 40.
        QTest::newRow("kiro flip") << "qv-kiro" << "flip"
                                   << QStringList{"P3,AA,BB,XX,YY", "Up,Down", "panels", "P2,A,B,X,Y"}
                                   << QList<int>{35, 35, 35, 40};
        // The side keys all stay at 35 here, although morv's main keys grow to 40 under "lh".
        QTest::newRow("morv lh") << "qv-morv" << "lh"
                                 << QStringList{"Up1,Down1,Up2,Down2,Up3,Down3,P1", "panels", "P2,P3,A,B,X,Y"}
                                 << QList<int>{35, 35, 35};
        QTest::newRow("ravo flip")
            << "qv-ravo" << "flip"
            << QStringList{"Z1,Z2,Z3,Z4", "P3,AA,BB,XX,YY", "Up1,Down1,Up2,Down2,Up3,Down3", "panels", "P2,A,B,X,Y"}
            << QList<int>{35, 35, 35, 35, 40};
    }
    // Compares the order of the parts first, so that a height found wrong afterwards belongs to
    // the part at the same position in the row's list.
    void sideRows()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, variant);
        QFETCH(QStringList, parts);
        QFETCH(QList<int>, heights);
        const ScreenLayout *layout = ScreenLayout::find(modelId);
        const QList<SidePart> side = layout->sideRowFor(variant);
        QCOMPARE(describe(side), parts);
        QList<int> got;
        for (const SidePart &part : side)
            got.append(layout->sideKeyHeightFor(part, variant));
        // Heights are asked for part by part, as the parts of one variant need not agree: ravo's
        // "flip" ends with a 40 after four parts of 35.
        QCOMPARE(got, heights);
    }

    // The Device Menu rows of each model; the stick adjustment is offered exactly where the model
    // can calibrate its stick, the backup, the restore and the printable sheet everywhere.
    void deviceMenus_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QStringList>("rows"); // one text per row
        // Tarn offers no macro editor, which leaves "clear" alone in its row.
        QTest::newRow("tarn") << "qv-tarn" << QStringList{"firmware stick", "clear", "backup restore", "history sheet"};
        QTest::newRow("vell") << "qv-vell" << QStringList{"firmware", "macro clear", "backup restore", "history sheet"};
        QTest::newRow("kiro") << "qv-kiro" << QStringList{"firmware stick", "macro clear", "backup restore", "history sheet"};
        QTest::newRow("morv") << "qv-morv" << QStringList{"firmware", "macro clear", "backup restore", "history sheet"};
        QTest::newRow("ravo") << "qv-ravo" << QStringList{"firmware stick", "macro clear", "backup restore", "history sheet"};
    }
    void deviceMenus()
    {
        QFETCH(QString, modelId);
        QFETCH(QStringList, rows);
        // Gives each action a short word for comparison. An action missing from this map would
        // come out as an empty string and make its row differ, so a new action needs an entry
        // here.
        const QMap<DeviceMenuAction, QString> names{
            {DeviceMenuAction::FirmwareUpdate, "firmware"}, {DeviceMenuAction::StickAdjustment, "stick"},
            {DeviceMenuAction::MacroEditor, "macro"},       {DeviceMenuAction::AllKeyClear, "clear"},
            {DeviceMenuAction::BackUpDevice, "backup"},     {DeviceMenuAction::RestoreDevice, "restore"},
            {DeviceMenuAction::PrintSheet, "sheet"},        {DeviceMenuAction::History, "history"}};
        const ScreenLayout *layout = ScreenLayout::find(modelId);
        QStringList shown;
        for (const QList<DeviceMenuAction> &row : layout->deviceMenu) {
            QStringList items;
            for (DeviceMenuAction action : row)
                items << names.value(action);
            shown << items.join(' ');
        }
        QCOMPARE(shown, rows);
        // Ties the menu to the model's own flag, so the two cannot drift apart: vell and morv have
        // no "stick" above, and their flag must be false.
        QCOMPARE(layout->offers(DeviceMenuAction::StickAdjustment), ModelCatalog::find(modelId)->stickAdjustment);
    }

    // The panel set is carried as an int and cast back the same way in modeChoosesPanels().
    void modeChoosesPanels_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("panels");
        QTest::newRow("game") << 0 << int(ModePanelSet::GameWork);
        QTest::newRow("work") << 1 << int(ModePanelSet::GameWork);
        QTest::newRow("mouse") << 2 << int(ModePanelSet::Mouse);
        QTest::newRow("pad") << 3 << int(ModePanelSet::Pad);
        // Numbers outside the known modes, whether 255 from an unset cell or a negative one, fall
        // back to the game and work panels, so there is a panel set to show in these cases too.
        QTest::newRow("unset cell") << 255 << int(ModePanelSet::GameWork);
        QTest::newRow("negative") << -1 << int(ModePanelSet::GameWork);
    }
    void modeChoosesPanels()
    {
        QFETCH(int, mode);
        QFETCH(int, panels);
        QCOMPARE(int(ScreenLayout::panelsForMode(mode)), panels);
    }
};

// A QCoreApplication is enough, because only layout data is examined and no widget is created.
QTEST_GUILESS_MAIN(TestScreenLayout)
#include "test_screen_layout.moc"
