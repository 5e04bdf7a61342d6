#include "i18n/Translations.h"
#include "keyselection/KB.h"
#include "keyselection/KBC.h"
#include "keyselection/KeyCaptureButton.h"
#include "keyselection/KeySelection.h"
#include "ScreenGrab.h"
#include "common/TN.h"
#include "settings/AssignmentText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

QMap<QString, int> paramsFor(int layout, int codeSpace)
{
    return {{"keyboard", layout}, {"keyboardLength", codeSpace}};
}

constexpr quint32 x11(quint32 evdev)
{
    return evdev + 8;
}

// A key event as the X11 platform plugin makes it: Qt key, modifiers and the native key code.
void sendKey(QWidget *to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
             const QString &text = {})
{
    QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(to, &event);
}

struct Shown
{
    explicit Shown(const KeyAssignment &current, int layout, int codeSpace = 0, int forMacro = 0)
        : screen(current, {}, paramsFor(layout, codeSpace), codeSpace == 1 ? "qv-ravo" : "qv-kiro", forMacro)
    {
        screen.resize(1200, 720);
        screen.show();
        QApplication::setActiveWindow(&screen);
    }
    QLineEdit *search() { return screen.findChild<QLineEdit *>("search"); }
    KeyCaptureButton *capture() { return screen.findChild<KeyCaptureButton *>("pressKey"); }
    QString status() { return screen.findChild<TN *>("searchStatus")->text(); }
    KeySelection screen;
};

} // namespace

class TestKeySelectionFind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // Typed into the field as a user would, in either language; Enter takes the first match and
    // the modifiers already chosen stay; a second Enter is OK.
    void typedSearch_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("assignment"); // of the button "Right"
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("label") << "en" << "" << 0 << "f13" << "F13";
        QTest::newRow("alias keeps modifiers") << "en" << "L-Ctrl + a" << 0 << "pgdn" << "L-Ctrl + PageDown";
        QTest::newRow("two modifiers stay") << "ja" << "L-Alt + L-Shift + a" << 3 << "enter"
                                            << "L-Alt + L-Shift + Enter";
        QTest::newRow("japanese name") << "ja" << "" << 1 << "変換" << "変換";
        QTest::newRow("japanese word") << "ja" << "" << 2 << "音量" << "VolUp";
        QTest::newRow("kana word, english screen") << "en" << "L-Shift + a" << 1 << "かな" << "L-Shift + カひ";
        QTest::newRow("layout label") << "en" << "" << 2 << "a" << "a";
    }
    void typedSearch()
    {
        QFETCH(QString, language);
        QFETCH(QString, assignment);
        QFETCH(int, layout);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        Translations::instance().setLocale(language == "ja" ? AppLocale::ja : AppLocale::en);
        Shown shown({"Right", assignment}, layout);
        QVERIFY(QTest::qWaitForWindowActive(&shown.screen));
        // The field has the focus from the start.
        QTRY_COMPARE(QApplication::focusWidget(), shown.search());
        // Keys are typed as such; Japanese text arrives whole, as an input method commits it.
        const bool latin = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (latin)
            QTest::keyClicks(shown.search(), typed);
        else
            shown.search()->insert(typed);
        QVERIFY(!shown.screen.searchMatches().isEmpty());
        QCOMPARE(shown.screen.findChild<QPushButton *>("match0")->text(), AssignmentText::split(result).label);
        QSignalSpy finished(&shown.screen, &Screen::finished);
        QTest::keyClick(shown.search(), Qt::Key_Return);
        QCOMPARE(shown.screen.selection(), result);
        QCOMPARE(finished.size(), 0);
        QTest::keyClick(shown.search(), Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first(), QVariant::fromValue(KeyAssignment{"Right", result}));
    }

    // The keys of the open page dim around the matches; matches of other pages are offered too.
    void filtersPageAndOffersOtherPages()
    {
        Shown shown({"Right", ""}, 0);
        shown.search()->setText("vol");
        QCOMPARE(shown.screen.searchMatches().mid(0, 3), (QStringList{"VolUp", "VolDown", "VolMute"}));
        // The volume keys live on the number-pad page: every key of the keyboard page is dim.
        QVERIFY(shown.screen.findChild<KB *>("KB:a")->isDimmed());
        QVERIFY(!shown.screen.findChild<KBC *>("KBC1:L-Shift")->isDimmed());
        shown.search()->setText("page");
        QVERIFY(!shown.screen.findChild<KB *>("KB:PageUp")->isDimmed());
        QVERIFY(!shown.screen.findChild<KB *>("KB:PageDown")->isDimmed());
        QVERIFY(shown.screen.findChild<KB *>("KB:Home")->isDimmed());
        // A match button picks a key of another page.
        shown.search()->setText("mute");
        QTest::mouseClick(shown.screen.findChild<QPushButton *>("match0"), Qt::LeftButton);
        QCOMPARE(shown.screen.selection(), QString("VolMute"));
        // Nothing found says so; a cleared field brightens every key again.
        shown.search()->setText("frobnicate");
        QCOMPARE(shown.status(), Translations::text("input.noMatch"));
        QVERIFY(!shown.screen.findChild<QPushButton *>("match0")->isVisible());
        shown.search()->clear();
        QVERIFY(!shown.screen.findChild<KB *>("KB:Home")->isDimmed());
        QCOMPARE(shown.status(), QString());
    }

    // Ctrl+F comes back to the field; Escape there empties it before it cancels the screen.
    void keyboardRoutes()
    {
        Shown shown({"Right", "a"}, 0);
        QVERIFY(QTest::qWaitForWindowActive(&shown.screen));
        KB *a = shown.screen.findChild<KB *>("KB:a");
        a->setFocus();
        QTest::keyClick(a, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), shown.search());
        QSignalSpy finished(&shown.screen, &Screen::finished);
        QTest::keyClicks(shown.search(), "home");
        QTest::keyClick(shown.search(), Qt::Key_Escape);
        QCOMPARE(shown.search()->text(), QString());
        QCOMPARE(finished.size(), 0);
        QTest::keyClick(shown.search(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first(), QVariant());
    }

    // Alt+P waits for the next key; the physical key under the device's layout, with the
    // modifiers held, becomes the selection.
    void pressAKey_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("assignment"); // of the button "Right"
        QTest::addColumn<QString>("result"); // "" when the key has no equivalent (selection unchanged)

        QTest::newRow("ctrl then a, azerty") << 2 << "b" << "L-Ctrl + q";
        QTest::newRow("ctrl then a, qwertz") << 3 << "b" << "L-Ctrl + a";
        QTest::newRow("ctrl then a, jis") << 1 << "b" << "L-Ctrl + a";
        QTest::newRow("ctrl then a, us") << 0 << "L-Alt + b" << "L-Ctrl + a";
    }
    void pressAKey()
    {
        QFETCH(int, layout);
        QFETCH(QString, assignment);
        QFETCH(QString, result);
        Shown shown({"Right", assignment}, layout);
        QVERIFY(QTest::qWaitForWindowActive(&shown.screen));
        QTest::keyClick(shown.search(), Qt::Key_P, Qt::AltModifier);
        QVERIFY(shown.capture()->isWaiting());
        QCOMPARE(shown.status(), Translations::text("input.pressKeyWaiting"));
        // Control first, then the key with Control held: the key decides, not Control.
        QWidget *target = QApplication::focusWidget();
        QCOMPARE(target, shown.capture());
        sendKey(target, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, x11(29));
        QVERIFY(shown.capture()->isWaiting());
        sendKey(target, QEvent::KeyPress, layout == 2 ? Qt::Key_Q : Qt::Key_A, Qt::ControlModifier, x11(30), "\x01");
        QVERIFY(!shown.capture()->isWaiting());
        QCOMPARE(shown.screen.selection(), result);
        QCOMPARE(shown.status(), QString());
    }

    void pressAKeyEdgeCases()
    {
        Shown shown({"Right", "b"}, 0);
        QVERIFY(QTest::qWaitForWindowActive(&shown.screen));
        // A key the device lacks under this layout: said so, the selection stays.
        QTest::mouseClick(shown.capture(), Qt::LeftButton);
        QVERIFY(shown.capture()->isWaiting());
        sendKey(shown.capture(), QEvent::KeyPress, Qt::Key_Henkan, {}, x11(92));
        QCOMPARE(shown.screen.selection(), QString("b"));
        QCOMPARE(shown.status(), Translations::text("input.noEquivalent"));
        // A modifier let go alone is the key; Tab and Escape are keys too while waiting.
        shown.capture()->startWaiting();
        sendKey(shown.capture(), QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, x11(54));
        sendKey(shown.capture(), QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, x11(54));
        QCOMPARE(shown.screen.selection(), QString("R-Shift"));
        QSignalSpy finished(&shown.screen, &Screen::finished);
        shown.capture()->startWaiting();
        QTest::keyClick(shown.capture(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(shown.screen.selection(), QString("ESC"));
        // Not waiting, a key press is no capture.
        sendKey(shown.capture(), QEvent::KeyPress, Qt::Key_F5, {}, x11(63));
        QCOMPARE(shown.screen.selection(), QString("ESC"));
    }

    void macroEditorTakesNoCombination()
    {
        Shown shown(KeyAssignment{}, 0, 0, 1);
        shown.capture()->startWaiting();
        sendKey(shown.capture(), QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier, x11(102));
        QCOMPARE(shown.screen.selection(), QString("Home"));
    }

    void textsInBothLanguages()
    {
        for (AppLocale locale : {AppLocale::en, AppLocale::ja}) {
            Translations::instance().setLocale(locale);
            Shown shown({"Right", ""}, 0);
            QCOMPARE(shown.capture()->text(), Translations::text("input.pressKey"));
            QVERIFY(!shown.capture()->accessibleName().isEmpty());
            QVERIFY(!shown.search()->accessibleName().isEmpty());
            QVERIFY(!shown.search()->placeholderText().isEmpty());
            shown.search()->setText(locale == AppLocale::ja ? "へんかん" : "vol");
            test::saveGrab(&shown.screen, locale == AppLocale::ja ? "keyselection-search-ja" : "keyselection-search-en");
        }
        Translations::instance().setLocale(AppLocale::en);
        QCOMPARE(Translations::text("input.pressKey"), QString("Press a key"));
    }
};

QTEST_MAIN(TestKeySelectionFind)
#include "test_keyselection_find.moc"
