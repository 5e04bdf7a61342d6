// The model settings screen driven through its widgets, against simulated devices: key rows,
// mode panels, drop-downs, sliders, key selection, presets, the Device Menu and the overlay.
#include "ScreenGrab.h"
#include "DialogAnswer.h"
#include "device/ChangesDialog.h"
#include "SettingsScreenWindow.h"
#include "SimDevice.h"
#include "common/BaseFrame.h"
#include "common/DropdownItem.h"
#include "common/ChevronComboBox.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/SliderCommit.h"
#include "common/TN.h"
#include "device/DeviceSetting.h"
#include "device/KeyButton.h"
#include "device/ModePanels.h"
#include "device/ModelSettingsScreen.h"
#include "i18n/Translations.h"
#include "keyselection/KeySelection.h"
#include "platform/UserFiles.h"
#include "settings/PresetStore.h"
#include "settings/SettingsModel.h"
#include "firmware/FirmUpdate.h"
#include "macro/MacroEditor.h"
#include "sheet/SheetScreen.h"
#include "stick/StickAdjust.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace qv;
using qv::test::SettingsScreenWindow;
using qv::test::SimDevice;
using qv::test::ReadTimeoutMs;

namespace {

// The key buttons of one part of the screen, row by row as shown, left to right.
QList<QStringList> shownRows(QWidget *part)
{
    QList<KeyButton *> buttons = part->findChildren<KeyButton *>();
    std::sort(buttons.begin(), buttons.end(), [](KeyButton *a, KeyButton *b) {
        const QPoint pa = a->mapTo(a->window(), QPoint());
        const QPoint pb = b->mapTo(b->window(), QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QList<QStringList> rows;
    int lastY = -1;
    for (KeyButton *button : buttons) {
        const int y = button->mapTo(button->window(), QPoint()).y();
        if (y != lastY)
            rows.append(QStringList());
        rows.last().append(button->slotName());
        lastY = y;
    }
    return rows;
}

// Waits with the event loop turning (the screen's writes need it) until the device has received
// at least `count` commands.
bool receivedAtLeast(const SimDevice &sim, qsizetype count)
{
    return QTest::qWaitFor([&] { return sim.receivedCommands().size() >= count; }, ReadTimeoutMs);
}

void writePreset(const QString &modelId, const QString &name, const QString &text)
{
    const QString folder = PresetStore::folderFor(currentFolderPath(), modelId);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class TestModelSettingsScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // The main rows as the user sees them, for the normal and the mirrored arrangement; the
    // mirrored main rows' buttons are taller.
    void keyRows_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("ravo flip") << "qv-ravo" << "flip"
                                   << QList<QStringList>{{"6", "5", "4", "3", "2", "1"},
                                                         {"11", "10", "9", "8", "7"},
                                                         {"16", "15", "14", "13", "12"},
                                                         {"22", "21", "20", "19", "18", "17"}}
                                   << 40;
        QTest::newRow("morv rh") << "qv-morv" << "rh"
                                 << QList<QStringList>{{"1", "2", "3", "4"}, {"5", "6", "7", "8"},
                                                       {"9", "10", "11", "12"}, {"13", "14", "15", "16"}}
                                 << 35;
        QTest::newRow("vell") << "qv-vell" << "std" << QList<QStringList>{{"1", "2", "3", "4", "5"}} << 40;
    }
    void keyRows()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, variant);
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, height);
        SettingsScreenWindow window(modelId, variant, QStringLiteral("/nonexistent/port"));
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
        QWidget *mainRows = window.screen->findChild<QWidget *>(QStringLiteral("mainRows"));
        QCOMPARE(shownRows(mainRows), rows);
        QCOMPARE(window.key(QStringLiteral("1"))->size(), QSize(140, height));
    }

    // The side columns run the other way on a mirrored Kiro, its Z-row too.
    void mirroredKiroSideRow()
    {
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("flip"), QStringLiteral("/nonexistent/port"));
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
        const auto x = [&](const char *slot) { return window.key(QLatin1String(slot))->mapTo(window.screen, QPoint()).x(); };
        QVERIFY(x("P3") < x("Up"));
        QVERIFY(x("Up") < window.screen->modePanels()->mapTo(window.screen, QPoint()).x());
        QVERIFY(window.screen->modePanels()->mapTo(window.screen, QPoint()).x() < x("P2"));
        QCOMPARE(window.key(QStringLiteral("P2"))->height(), 40);
        QCOMPARE(window.key(QStringLiteral("P3"))->height(), 35);
        QCOMPARE(shownRows(window.screen->findChild<QWidget *>(QStringLiteral("lastRow"))),
                 QList<QStringList>({{"Z4", "Z3", "Z2", "Z1"}}));
    }

    // Mode Mouse swaps the Game/Work panels for the mouse panels as soon as it is written; Pad
    // shows the stick picture (under Up and Down on Tarn and Kiro, in the pad panel on Ravo).
    void modeSwapsPanels_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("mouseWrite");
        QTest::newRow("tarn") << "qv-tarn" << "1982;";
        QTest::newRow("kiro") << "qv-kiro" << "1982;";
        QTest::newRow("ravo") << "qv-ravo" << "01002;";
    }
    void modeSwapsPanels()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, mouseWrite);
        SimDevice sim(modelId);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(modelId, QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        QVERIFY(window.visible("modeGW"));
        QVERIFY(!window.visible("modeMouse"));
        QVERIFY(window.key(QStringLiteral("Fwd")));

        const qsizetype before = sim.receivedCommands().size();
        window.pick(QStringLiteral("mode"), QStringLiteral("Mouse"));
        QTRY_COMPARE_WITH_TIMEOUT(window.screen->modePanels()->shown(), ModePanelSet::Mouse, ReadTimeoutMs);
        // The mode's write is checked: "ready;" first.
        QVERIFY(receivedAtLeast(sim, before + 3));
        QCOMPARE(sim.receivedCommands().mid(before, 3), QStringList({"ready;", mouseWrite, "complete;"}));
        QVERIFY(window.visible("modeMouse"));
        QVERIFY(!window.visible("modeGW"));
        QCOMPARE(window.dropdown(QStringLiteral("mode"))->selected(), QStringLiteral("Mouse"));
        QVERIFY(!window.visible("stickPicture"));
        qv::test::saveGrab(&window.stack, QStringLiteral("settings-") + modelId + QStringLiteral("-mouse"));

        window.pick(QStringLiteral("mode"), QStringLiteral("Pad"));
        QTRY_COMPARE_WITH_TIMEOUT(window.screen->modePanels()->shown(), ModePanelSet::Pad, ReadTimeoutMs);
        QVERIFY(window.visible("modePad"));
        QVERIFY(window.visible("stickPicture"));
    }

    // The LED colour drop-down shows the colour of the channel on show.
    void ledColorFollowsChannel_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::newRow("kiro") << "qv-kiro";
        QTest::newRow("morv") << "qv-morv";
    }
    void ledColorFollowsChannel()
    {
        QFETCH(QString, modelId);
        // Both cells hold 0: channel A reads as Green, channel B as Blue.
        const QString memory = QDir::temp().filePath(QStringLiteral("qv-led-%1.json").arg(QCoreApplication::applicationPid()));
        {
            QFile file(memory);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"905": 0, "906": 0})");
        }
        SimDevice sim(modelId, {"--memory", memory});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(modelId, modelId == "qv-morv" ? QStringLiteral("rh") : QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        // The LED cells come at the end of the dump.
        QTRY_COMPARE_WITH_TIMEOUT(window.dropdown(QStringLiteral("ledColor"))->selected(), QStringLiteral("Green"),
                                  ReadTimeoutMs);
        window.pick(QStringLiteral("channel"), QStringLiteral("B"));
        QTRY_COMPARE_WITH_TIMEOUT(window.settings()->param(QStringLiteral("channel")), 1, ReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(window.dropdown(QStringLiteral("ledColor"))->selected(), QStringLiteral("Blue"),
                                  ReadTimeoutMs);
        QCOMPARE(window.dropdown(QStringLiteral("channel"))->selected(), QStringLiteral("B"));
        QFile::remove(memory);
    }

    // A dragged Ravo colour slider only shows its value; the release writes it.
    void ravoSliderWritesOnRelease()
    {
        SimDevice sim(QStringLiteral("qv-ravo"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-ravo"), QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        auto *slider = window.screen->findChild<QSlider *>(QStringLiteral("slider_ledR"));
        QVERIFY(slider);
        const qsizetype before = sim.receivedCommands().size();
        slider->setSliderDown(true);
        slider->setValue(40);
        slider->setValue(63);
        QCOMPARE(window.settings()->param(QStringLiteral("ledR")), 63);
        // Nothing waits for a pause to go out, and nothing went: the marker comes right after
        // the read.
        QVERIFY(!SliderCommit::of(slider)->pending());
        QCOMPARE(sim.commandsBeforeMarker().mid(before), QStringList());
        const qsizetype released = before + 1;
        slider->setSliderDown(false);
        QVERIFY(receivedAtLeast(sim, released + 3));
        QCOMPARE(sim.receivedCommands().mid(released), QStringList({"ready;", "010263;", "ledColor;"}));
    }

    // Space or Enter on a key button opens the key selection with the button's text; OK writes
    // the choice and the button shows it.
    void keyButtonOpensKeySelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }
    void keyButtonOpensKeySelection()
    {
        QFETCH(int, key);
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        KeyButton *button = window.key(QStringLiteral("2"));
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
        QTRY_VERIFY(qobject_cast<KeySelection *>(window.stack.top()));
        auto *selection = qobject_cast<KeySelection *>(window.stack.top());
        // Opened on the button's value, whose text is the one the model shows.
        QCOMPARE(selection->current(), window.settings()->keyAssignment(QStringLiteral("2")));
        QCOMPARE(selection->caption(), window.settings()->keyTexts().value(QStringLiteral("2")));
        const qsizetype before = sim.receivedCommands().size();
        selection->setKey(QStringLiteral("a"));
        selection->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(window.key(QStringLiteral("2"))->assignment(), QStringLiteral("a"), ReadTimeoutMs);
        QVERIFY(receivedAtLeast(sim, before + 5));
        QCOMPARE(sim.receivedCommands().mid(before, 5), QStringList({"ready;", "10197;", "1510;", "4010;", "complete;"}));
        QTRY_VERIFY(!window.screen->overlay()->isVisible());
    }

    // A double tap on a preset loads it: the overlay counts the steps, the keys then show the
    // preset's texts, and the overlay is gone.
    void doubleTapLoadsPreset()
    {
        SimDevice sim(QStringLiteral("qv-vell"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        writePreset(QStringLiteral("qv-vell"), QStringLiteral("letters"),
                    QStringLiteral("qv-vell\n1 :_ a\n2 :_ b\n3 :_ L-Ctrl + c\n4 :_ \n5 :_ e\nwheelVel :_ 3"));
        SettingsScreenWindow window(QStringLiteral("qv-vell"), QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        auto *list = window.screen->findChild<QListWidget *>(QStringLiteral("presetList"));
        QTRY_COMPARE(list->count(), 1);
        auto *bar = window.frame->findChild<QProgressBar *>(QStringLiteral("overlayProgress"));
        int shownTotal = 0;
        int shownMax = 0;
        QObject::connect(window.settings(), &SettingsModel::progress, bar, [&] {
            shownTotal = bar->maximum();
            shownMax = qMax(shownMax, bar->value());
        });

        const QRect line = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        QCOMPARE(window.settings()->selectedIndex(), 0);
        QVERIFY(!window.settings()->busy()); // a tap only selects
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
        // First what would change, then the load once Load is pressed.
        auto *question = qobject_cast<ChangesDialog *>(qv::test::openQuestion(&window.stack));
        QVERIFY(question);
        QCOMPARE(qv::test::questionText(question), Translations::text("diff.confirmPreset", QString("letters")));
        QCOMPARE(question->lines().filter(QStringLiteral(" \u2192 L-Ctrl + c")).size(), 1);
        QVERIFY(question->lines().filter(QStringLiteral(" \u2192 L-Ctrl + c")).first().startsWith(QStringLiteral("3: ")));
        QTest::mouseClick(question->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.screen->overlay()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window.settings()->message(), QStringLiteral("Preset file loaded."), ReadTimeoutMs);
        QCOMPARE(window.key(QStringLiteral("1"))->assignment(), QStringLiteral("a"));
        QCOMPARE(window.key(QStringLiteral("3"))->assignment(), QStringLiteral("L-Ctrl + c"));
        QCOMPARE(shownTotal, 6); // five keys and the wheel speed
        QCOMPARE(shownMax, 6);
        QVERIFY(!window.screen->overlay()->isVisible());
        QVERIFY(!bar->isVisible());
    }

    // A device that is gone when the screen opens: the read ends with its message, and the
    // overlay does not stay up.
    void lostDeviceClearsOverlay()
    {
        SimDevice sim(QStringLiteral("qv-tarn"), {"--vanish-after", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-tarn"), QStringLiteral("std"), sim.portName());
        QTRY_COMPARE_WITH_TIMEOUT(window.settings()->message(), QStringLiteral("Fail to read, Please retry."), 60000);
        QVERIFY(!window.settings()->busy());
        QVERIFY(!window.screen->overlay()->isVisible());
    }

    // The Device Menu offers what the model has (backup, restore and the sheet on every model); each tool
    // button opens its tool on top.
    void deviceMenu_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("tarn") << "qv-tarn" << QStringList{"firmwareUpdate", "stickAdjustment", "allKeyClear", "backUpDevice", "restoreDevice", "printSheet"}
                              << QStringList{"macroEditor"};
        QTest::newRow("vell") << "qv-vell" << QStringList{"firmwareUpdate", "macroEditor", "allKeyClear", "backUpDevice", "restoreDevice", "printSheet"}
                              << QStringList{"stickAdjustment"};
        QTest::newRow("morv") << "qv-morv" << QStringList{"firmwareUpdate", "macroEditor", "allKeyClear", "backUpDevice", "restoreDevice", "printSheet"}
                              << QStringList{"stickAdjustment"};
        QTest::newRow("ravo") << "qv-ravo"
                              << QStringList{"firmwareUpdate", "stickAdjustment", "macroEditor", "allKeyClear", "backUpDevice", "restoreDevice", "printSheet"}
                              << QStringList{};
    }
    void deviceMenu()
    {
        QFETCH(QString, modelId);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, absent);
        SettingsScreenWindow window(modelId, QStringLiteral("std"), QStringLiteral("/nonexistent/port"));
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
        QWidget *menu = window.screen->findChild<QWidget *>(QStringLiteral("deviceMenu"));
        for (const QString &name : buttons)
            QVERIFY2(menu->findChild<QPushButton *>(name), qPrintable(name));
        for (const QString &name : absent)
            QVERIFY2(!menu->findChild<QPushButton *>(name), qPrintable(name));
        QTRY_VERIFY_WITH_TIMEOUT(!window.settings()->busy(), 60000);

        if (buttons.contains("stickAdjustment")) {
            menu->findChild<QPushButton *>(QStringLiteral("stickAdjustment"))->click();
            QTRY_VERIFY(qobject_cast<StickAdjust *>(window.stack.top()));
            window.stack.top()->finish();
            QTRY_COMPARE(window.stack.top(), window.frame.data());
        }
        menu->findChild<QPushButton *>(QStringLiteral("firmwareUpdate"))->click();
        QTRY_VERIFY(qobject_cast<FirmUpdate *>(window.stack.top()));
        window.stack.top()->finish();
        if (buttons.contains("macroEditor")) {
            QTRY_COMPARE(window.stack.top(), window.frame.data());
            menu->findChild<QPushButton *>(QStringLiteral("macroEditor"))->click();
            QTRY_VERIFY(qobject_cast<MacroEditor *>(window.stack.top()));
            window.stack.top()->finish();
        }
        QTRY_COMPARE(window.stack.top(), window.frame.data());
        menu->findChild<QPushButton *>(QStringLiteral("printSheet"))->click();
        QTRY_VERIFY(qobject_cast<SheetScreen *>(window.stack.top()));
    }

    // All Key Clear asks first; Cancel writes nothing, OK clears every key with the overlay up.
    void allKeyClearAsksFirst()
    {
        SimDevice sim(QStringLiteral("qv-vell"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-vell"), QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        auto *clear = window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"));
        const qsizetype before = sim.receivedCommands().size();
        clear->click();
        QPushButton *cancel = nullptr;
        QTRY_VERIFY((cancel = window.stack.findChild<QPushButton *>(QStringLiteral("cancelButton")))
                    && cancel->isVisible());
        // Its own question names the channel, and the safe answer has the focus.
        QCOMPARE(window.stack.findChild<TN *>(QStringLiteral("dialogMessage"))->text(),
                 QStringLiteral("Clear every key of channel %1?").arg(window.settings()->channelText()));
        QCOMPARE(window.stack.focusWidget(), cancel);
        cancel->click();
        // The answer reaches the operation on a later turn of the loop, which the first marker's
        // exchange gives it: anything it sent then would come before the second marker.
        QCOMPARE(sim.commandsBeforeMarker().mid(before), QStringList());
        QCOMPARE(sim.commandsBeforeMarker().mid(before), QStringList{QStringLiteral("marker;")});

        clear->click();
        QPushButton *ok = nullptr;
        QTRY_VERIFY((ok = window.stack.findChild<QPushButton *>(QStringLiteral("okButton"))) && ok->isVisible());
        ok->click();
        QTRY_VERIFY(window.settings()->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!window.settings()->busy(), ReadTimeoutMs);
        QVERIFY(!window.screen->overlay()->isVisible());
        // Vell confirms every key: three cells and "complete;" for each of its five buttons.
        QCOMPARE(sim.receivedCommands().mid(before).count(QStringLiteral("complete;")), 5);
    }

    // The screen's port name handed to another model after it was opened: the mode picked on the
    // screen is not written, and the message line says why, in either language.
    void anotherDeviceOnThePortIsSaid_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ja") << AppLocale::ja;
    }
    void anotherDeviceOnThePortIsSaid()
    {
        QFETCH(AppLocale, locale);
        SimDevice kiro(QStringLiteral("qv-kiro"));
        SimDevice ravo(QStringLiteral("qv-ravo"));
        QVERIFY2(kiro.start() && ravo.start(), qPrintable(kiro.errorText() + ravo.errorText()));
        QTemporaryDir dir;
        const QString port = dir.filePath(QStringLiteral("ttyKeypad"));
        QVERIFY(QFile::link(kiro.portName(), port));
        Translations::instance().setLocale(locale);
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("std"), port);
        QVERIFY(QTest::qWaitFor([&] { return !window.settings()->keyTexts().isEmpty() && !window.settings()->busy(); },
                                ReadTimeoutMs));
        QVERIFY(QFile::remove(port) && QFile::link(ravo.portName(), port));

        const QString changed = Translations::text(QStringLiteral("main2.deviceChanged"));
        window.pick(QStringLiteral("mode"), window.dropdown(QStringLiteral("mode"))->comboBox()->itemText(1));
        QTRY_COMPARE_WITH_TIMEOUT(window.settings()->message(), changed, ReadTimeoutMs);
        QCOMPARE(window.frame->findChild<QLabel *>(QStringLiteral("messageLine"))->text(), changed);
        // Only asked which model it is, proven by a marker sent on the screen's port name.
        QCOMPARE(ravo.commandsBeforeMarker(port), QStringList{QStringLiteral("ready;")});
        window.stack.resize(1200, 720);
        qv::test::saveGrab(&window.stack, QStringLiteral("settings-device-changed-") + (locale == AppLocale::ja ? "ja" : "en"));
    }

    // A change of language reaches every text of the screen at once.
    void languageChange()
    {
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("std"), QStringLiteral("/nonexistent/port"));
        QVERIFY(QTest::qWaitForWindowExposed(&window.stack));
        auto *button = window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"));
        QCOMPARE(button->text(), QStringLiteral("All Key Clear"));
        Translations::instance().setLocale(AppLocale::ja);
        QCOMPARE(button->text(), Translations::text(QStringLiteral("main2.allKeyClear")));
        QVERIFY(button->text() != QStringLiteral("All Key Clear"));
        QVERIFY(window.screen->findChildren<TN *>().size() > 5);
        for (TN *label : window.screen->findChildren<TN *>())
            QVERIFY2(label->text() != QStringLiteral("Device Menu"), "a text stayed English");
    }
};

QTEST_MAIN(TestModelSettingsScreen)
#include "test_model_settings_screen.moc"
