/*
 * Checks the macro slot tables of the models and ties them to the macro labels of the key catalog.
 * A model name finds its table whatever its case, and a name without one gives an empty list, not
 * an error. The slot numbers are then turned into labels, so a slot without a key code fails here.
 */
#include "keys/KeyCatalog.h"
#include "keys/MacroSlots.h"

#include <QTest>

using namespace qv;

class TestMacroSlots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slotTables_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("count");
        QTest::addRow("kiro") << "qv-kiro" << 12;
        QTest::addRow("vell") << "qv-vell" << 12;
        QTest::addRow("morv upper case") << "QV-Morv" << 12;
        QTest::addRow("ravo") << "qv-ravo" << 60;
        QTest::addRow("tarn") << "qv-tarn" << 0;
        QTest::addRow("other") << "qv-none" << 0;
    }

    void slotTables()
    {
        QFETCH(QString, model);
        QFETCH(int, count);
        QCOMPARE(macroSlotAddresses(model).size(), count);
    }

    void addresses()
    {
        // Three models share these twelve unevenly spaced addresses, so the whole list is
        // compared. The sixty of the other model are checked at their ends: 3000 + 59 * 50 = 5950.
        const QList<int> three{0, 50, 300, 350, 450, 550, 600, 650, 700, 750, 800, 850};
        QCOMPARE(vellMacroAddress(), three);
        QCOMPARE(kiroMacroAddress(), three);
        QCOMPARE(morvMacroAddress(), three);
        QCOMPARE(ravoMacroAddress().first(), 3000);
        QCOMPARE(ravoMacroAddress().at(1), 3050);
        QCOMPARE(ravoMacroAddress().last(), 5950);
    }

    // Every slot number a model offers has a macro label in its code space.
    void everySlotHasALabel()
    {
        QCOMPARE(KeyCatalog::labelToCode("Macro.12", 0, 0), std::optional<int>(253));
        QCOMPARE(KeyCatalog::labelToCode("Macro.13", 0, 0), std::nullopt);
        for (int slot = 1; slot <= ravoMacroAddress().size(); ++slot)
            QCOMPARE(KeyCatalog::labelToCode(QString("Macro.%1").arg(slot), 0, 1), std::optional<int>(287 + slot));
    }
};

QTEST_GUILESS_MAIN(TestMacroSlots)
#include "test_macroslots.moc"
