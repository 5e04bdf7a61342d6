// The tool used with the keyboard alone: from the home screen to a device, a key assigned through
// the key selection screen, and back, with key events only; the simulator checks what was written.
#include "HomeWithUsableCard.h"
#include "ScreenGrab.h"
#include "common/KeyboardAccess.h"
#include "common/ScreenStack.h"
#include "device/DeviceSetting.h"
#include "device/KeyButton.h"
#include "device/ModelSettingsScreen.h"
#include "home/DeviceCheck.h"
#include "home/ExampleApp.h"
#include "i18n/Translations.h"
#include "keyselection/KeyCap.h"
#include "keyselection/KeySelection.h"
#include "link/PortList.h"
#include "settings/SettingsModel.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace qv;
using qv::test::SimDevice;

namespace {

constexpr int ReadTimeoutMs = 30000;

QWidget *focused()
{
    return QApplication::focusWidget();
}

// Sends `key` where the keyboard is, as the window system would.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    QVERIFY2(target, "nothing has the keyboard");
    QTest::keyClick(target, key, modifiers);
}

// Presses `key` until `reached` holds for the focused widget; false after `limit` presses.
template<typename Pred>
bool pressUntil(Qt::Key key, Pred reached, int limit, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int i = 0; i < limit; ++i) {
        if (focused() && reached(focused()))
            return true;
        QWidget *target = focused();
        if (!target)
            return false;
        QTest::keyClick(target, key, modifiers);
    }
    return focused() && reached(focused());
}

} // namespace

class TestKeyboardOnly : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void assignAKeyFromTheHomeScreen()
    {
        test::HomeWithUsableCard fixture;
        QVERIFY2(fixture.start(), qPrintable(fixture.errorText()));
        ScreenStack &stack = fixture.stack;
        SimDevice &sim = fixture.sim;
        ExampleApp *home = fixture.home;
        stack.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stack));
        home->focusInitialControl();
        DeviceCheck *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = fixture.readyCard()), ReadTimeoutMs);

        // Tab reaches the card; it wears the focus ring; Enter opens the device.
        QVERIFY(pressUntil(Qt::Key_Tab, [card](QWidget *w) { return w == card; }, 20));
        QCOMPARE(KeyboardAccess::ringedWidget(), static_cast<QWidget *>(card));
        test::saveGrab(&stack, QStringLiteral("keyboard-home-card"));
        press(Qt::Key_Return);
        DeviceSetting *frame = nullptr;
        QTRY_VERIFY((frame = qobject_cast<DeviceSetting *>(stack.top())));
        auto *screen = frame->findChild<ModelSettingsScreen *>();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->settings()->busy()
                                     && !screen->settings()->keyTexts().value(QStringLiteral("1")).isEmpty(),
                                 ReadTimeoutMs);
        // The screen's first control has the keyboard once the read is done (not the back arrow,
        // not the overlay that held it meanwhile).
        QTRY_VERIFY(focused() && frame->isAncestorOf(focused()) && focused()->objectName() != "overlayLoading");

        // Tab to the first key, then the arrows walk the row: Right to key 2, Left back to 1.
        QVERIFY(pressUntil(Qt::Key_Tab, [](QWidget *w) { return qobject_cast<KeyButton *>(w) != nullptr; }, 40));
        QVERIFY(pressUntil(Qt::Key_Left, [](QWidget *w) {
            return static_cast<KeyButton *>(w)->slotName() == QLatin1String("1");
        }, 10));
        press(Qt::Key_Right);
        QCOMPARE(static_cast<KeyButton *>(focused())->slotName(), QStringLiteral("2"));
        press(Qt::Key_Left);
        test::saveGrab(&stack, QStringLiteral("keyboard-settings-key"));
        auto *key1 = qobject_cast<KeyButton *>(focused());
        QVERIFY(key1);
        QCOMPARE(key1->slotName(), QStringLiteral("1"));

        // Enter opens the key selection with the search field focused.
        const qsizetype before = sim.receivedCommands().size();
        press(Qt::Key_Return);
        KeySelection *selection = nullptr;
        QTRY_VERIFY((selection = qobject_cast<KeySelection *>(stack.top())));
        QCOMPARE(focused()->objectName(), QStringLiteral("search"));

        // Tab reaches the keyboard page's first key in one step past the source buttons; the
        // arrows move on the page; Space picks.
        QVERIFY(pressUntil(Qt::Key_Tab, [](QWidget *w) { return qobject_cast<KeyCap *>(w) != nullptr; }, 25));
        QWidget *first = focused();
        press(Qt::Key_Right);
        test::saveGrab(&stack, QStringLiteral("keyboard-keyselection-key"));
        auto *picked = qobject_cast<KeyCap *>(focused());
        QVERIFY(picked && picked != first);
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        QCOMPARE(focused(), static_cast<QWidget *>(picked));
        press(Qt::Key_Space);
        const QString sends = picked->sends();
        QCOMPARE(selection->selection(), sends);
        // One Tab leaves the page instead of visiting its keys.
        press(Qt::Key_Tab);
        QVERIFY(!qobject_cast<KeyCap *>(focused()));

        // Shift+Tab back to OK; Enter presses it.
        QVERIFY(pressUntil(Qt::Key_Backtab, [](QWidget *w) { return w->objectName() == QLatin1String("ok"); }, 60));
        press(Qt::Key_Return);
        QTRY_COMPARE(stack.top(), static_cast<Screen *>(frame));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->settings()->busy(), ReadTimeoutMs);
        QTRY_COMPARE(key1->assignment(), sends);
        // The keyboard is back on the key it left from, and the key says what it sends now.
        QTRY_COMPARE(focused(), static_cast<QWidget *>(key1));
        QCOMPARE(key1->accessibleName(),
                 Translations::text(QStringLiteral("access.key"), QStringLiteral("1")) + u' ' + sends);
        // Key 1 takes "End" (code 13 in this layout): its code, the two modifier cells cleared.
        QCOMPARE(sends, QStringLiteral("End"));
        QCOMPARE(sim.receivedCommands().mid(before),
                 (QStringList{"ready;", "100213;", "1500;", "4000;", "complete;"}));

        // Escape goes back to the home screen.
        press(Qt::Key_Escape);
        QTRY_COMPARE(stack.top(), static_cast<Screen *>(home));
    }
};

QTEST_MAIN(TestKeyboardOnly)
#include "test_keyboard_only.moc"
