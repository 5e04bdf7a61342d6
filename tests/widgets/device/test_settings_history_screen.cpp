// Undo, redo and the preset marker on the settings screen, against a simulated device: the
// buttons and shortcuts reach the model's history, and the marker follows the channel.
#include "DialogAnswer.h"
#include "ScreenGrab.h"
#include "SettingsScreenWindow.h"
#include "SimDevice.h"
#include "common/ColorButton.h"
#include "common/TN.h"
#include "i18n/Translations.h"
#include "platform/UserFiles.h"
#include "settings/PresetStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Runs the event loop until the model is no longer busy and returns false on a timeout, so callers
// wrap it in QVERIFY. The model may finish after the key already shows its new text, so waiting
// for the text alone is not enough before checking buttons or sending the next change.
bool settled(SettingsScreenWindow &window)
{
    return QTest::qWaitFor([&] { return !window.settings()->busy(); }, ReadTimeoutMs);
}

} // namespace

class TestSettingsHistoryScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after a failed test too: a check that fails while Japanese is set returns at once, and
    // the next test would otherwise start in that language.
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    void undoRedoByKeyboardAndButtons()
    {
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        auto *undo = window.screen->findChild<ColorButton *>(QStringLiteral("undo"));
        auto *redo = window.screen->findChild<ColorButton *>(QStringLiteral("redo"));
        QVERIFY(undo && redo);
        // The first read fills the keys but must not count as a step to undo.
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        // Taken from the device's own answer, so the test does not depend on what the simulator
        // assigns to key 1.
        const QString former = window.key("1")->assignment();
        window.settings()->updateKey({QStringLiteral("1"), QStringLiteral("F7")}, true);
        QVERIFY(settled(window));
        QCOMPARE(window.key("1")->assignment(), QString("F7"));
        QVERIFY(undo->isEnabled());

        // Ctrl+Z from a key of the screen, as the user would with the focus there.
        QApplication::setActiveWindow(&window.stack);
        // Key shortcuts are matched against the active window, so the key presses below would
        // reach nothing before this.
        QVERIFY(QTest::qWaitForWindowActive(&window.stack));
        window.key("1")->setFocus();
        QTest::keyClick(window.key("1"), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window.key("1")->assignment(), former, ReadTimeoutMs);
        QVERIFY(settled(window));
        // One change was made, so one undo empties the undo side and leaves exactly that change to
        // redo.
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QTest::keyClick(window.key("1"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window.key("1")->assignment(), QString("F7"), ReadTimeoutMs);
        QVERIFY(settled(window));
        // A click on a disabled button does nothing, so this also proves that the redo made undo
        // available again.
        QTest::mouseClick(undo, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.key("1")->assignment(), former, ReadTimeoutMs);
        QVERIFY(settled(window));
        QVERIFY(!undo->isEnabled());
    }

    // Loaded, changed, undone, changed, saved: the marker and the key's dot follow, in both
    // languages.
    void modifiedMarker()
    {
        const QString folder = PresetStore::folderFor(currentFolderPath(), "qv-kiro");
        // With leftovers gone, "daily" is the only preset in the folder, which is what makes index
        // 0 below point at it.
        QDir(folder).removeRecursively();
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("std"), sim.portName());
        window.stack.resize(1200, 720);
        QVERIFY(window.read());
        SettingsModel *settings = window.settings();
        auto *origin = window.screen->findChild<TN *>(QStringLiteral("presetOrigin"));
        QVERIFY(origin);
        QCOMPARE(origin->text(), Translations::text("main2.originNone"));

        // A preset of what the device holds, loaded as a double tap would.
        QDir().mkpath(folder);
        QFile file(folder + "/daily");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings->composePreset().toUtf8());
        // Closing flushes the text to disk before the model lists and reads the folder, and lets
        // the same object be opened again at the end.
        file.close();
        // Blocks until the listing is complete; selecting an index before that would find no
        // entry.
        QCoro::waitFor(settings->loadFiles());
        settings->setSelectedIndex(0);
        settings->readPresetFile();
        // The preset is what the device holds: the question says nothing would change.
        QCOMPARE(answerQuestion(&window.stack, true), Translations::text("diff.confirmPreset", QString("daily")));
        QTRY_COMPARE_WITH_TIMEOUT(origin->text(), Translations::text("main2.origin", QString("daily")), ReadTimeoutMs);
        QVERIFY(settled(window));

        settings->updateKey({QStringLiteral("2"), QStringLiteral("L-Ctrl + z")}, true);
        QVERIFY(settled(window));
        QCOMPARE(origin->text(), Translations::text("main2.originModified", QString("daily")));
        QVERIFY(window.key("2")->isModified());
        // The mark belongs to the single key that differs from the preset, not to the whole
        // screen.
        QVERIFY(!window.key("1")->isModified());
        QVERIFY(window.key("2")->accessibleDescription().contains(Translations::text("main2.keyModified")));
        saveGrab(&window.stack, "settings-modified-en");
        Translations::instance().setLocale(AppLocale::ja);
        // Compared without waiting: the label must follow the language within setLocale. The
        // expected text is looked up in the new language too, so a label left in English fails.
        QCOMPARE(origin->text(), Translations::text("main2.originModified", QString("daily")));
        QVERIFY(window.key("2")->accessibleDescription().contains(Translations::text("main2.keyModified")));
        saveGrab(&window.stack, "settings-modified-ja");
        Translations::instance().setLocale(AppLocale::en);

        // Key 2 goes from "L-Ctrl + z" back to the preset's value, so the marker clears although
        // nothing was saved.
        settings->undo();
        QTRY_VERIFY_WITH_TIMEOUT(!window.key("2")->isModified(), ReadTimeoutMs);
        QVERIFY(settled(window));
        QCOMPARE(origin->text(), Translations::text("main2.origin", QString("daily")));

        // A fresh difference, so that the save has something to write and the marker something to
        // lose.
        settings->updateKey({QStringLiteral("2"), QStringLiteral("x")}, true);
        QVERIFY(settled(window));
        QVERIFY(window.key("2")->isModified());
        QTest::mouseClick(window.screen->findChild<ColorButton *>(QStringLiteral("save")), Qt::LeftButton);
        // Writing over the preset file asks first.
        QVERIFY(answerQuestion(&window.stack, true).contains(QStringLiteral("daily")));
        QTRY_VERIFY_WITH_TIMEOUT(!window.key("2")->isModified(), ReadTimeoutMs);
        // Saving makes the current settings the new reference: key 2 still holds "x", yet it no
        // longer counts as modified.
        QCOMPARE(origin->text(), Translations::text("main2.origin", QString("daily")));
        // Reopening by path reads what the save left on disk, which must now include "x" for key 2
        // and not the text written at the start.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), settings->composePreset());
    }
};

QTEST_MAIN(TestSettingsHistoryScreen)
#include "test_settings_history_screen.moc"
