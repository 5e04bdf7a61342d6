// What a screen reader gets: every object a user can reach (focusable) or act on (press, toggle,
// open) has a name, on every screen and dialog, in both languages, for every model.
#include "ScreenGrab.h"
#include "HomeWithUsableCard.h"
#include "CandidatePort.h"
#include "SimDevice.h"
#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "common/BaseFrame.h"
#include "common/DialogUtilsGeneral.h"
#include "common/GeneralDialog.h"
#include "common/ScreenStack.h"
#include "device/BackupPicker.h"
#include "device/DeviceSetting.h"
#include "device/DeviceTools.h"
#include "device/KeyButton.h"
#include "device/ModelSettingsScreen.h"
#include "home/DeviceCheck.h"
#include "home/ExampleApp.h"
#include "i18n/Translations.h"
#include "keyselection/KeySelection.h"
#include "link/PortList.h"
#include "record/PointerEdit.h"
#include "settings/SettingsModel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QTest>

using namespace qv;
using qv::test::SimDevice;

namespace {

// Upper limit for a wait on the simulator's first reading or identification. The waits end as soon
// as their condition holds, so a generous limit costs a passing run nothing.
constexpr int ReadTimeoutMs = 30000;

// Describes an object for the failure list by its chain of parents, up to and including its
// screen. An unnamed link shows its class: `b` in an unnamed QWidget on screen `a` gives
// `a/QWidget/b`. An interface without a QObject gives an empty path.
QString pathOf(QAccessibleInterface *iface)
{
    QStringList parts;
    for (QObject *o = iface->object(); o; o = o->parent()) {
        const QString name = o->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name);
        if (qobject_cast<Screen *>(o))
            break;
    }
    return parts.join(u'/');
}

// The objects under `iface` that a user can reach or act on and a screen reader cannot name.
// Hidden parts (the other mode panels, the other key pages) are walked too: they show later.
void collectNameless(QAccessibleInterface *iface, QStringList &found, int depth = 0)
{
    // An interface can be null or have lost its object; the depth limit bounds the recursion
    // whatever the tree looks like.
    if (!iface || !iface->isValid() || depth > 80)
        return;
    QStringList actions;
    if (QAccessibleActionInterface *act = iface->actionInterface())
        actions = act->actionNames();
    // Qt lists setFocus as an action of a widget merely because it accepts focus. Left in, it
    // would make a widget that takes focus by click alone count as reachable.
    actions.removeAll(QAccessibleActionInterface::setFocusAction());
    // Reachable: a stop of Tab (a label selectable by the mouse is none), or a child the
    // screen reader moves to (a list's lines).
    const QWidget *widget = iface->object() && iface->object()->isWidgetType() ? static_cast<QWidget *>(iface->object()) : nullptr;
    // Qt::TabFocus is one bit of the policy, so StrongFocus and WheelFocus count too, while
    // ClickFocus alone does not. An interface without a widget has no policy, so its own state
    // decides.
    const bool focusable = widget ? bool(widget->focusPolicy() & Qt::TabFocus) : iface->state().focusable;
    const bool reachable = focusable || !actions.isEmpty();
    if (reachable && iface->text(QAccessible::Name).trimmed().isEmpty())
        found << pathOf(iface) + QStringLiteral(" (") + actions.join(u',') + u')';
    // Children are walked even when this object is not reachable, since a plain container can hold
    // controls.
    for (int i = 0; i < iface->childCount(); ++i)
        collectNameless(iface->child(i), found, depth + 1);
}

// Unnamed siblings of one class share a path, so after removing duplicates one line can stand for
// several objects.
QStringList nameless(QWidget *root)
{
    QStringList found;
    collectNameless(QAccessible::queryAccessibleInterface(root), found);
    found.removeDuplicates();
    return found;
}

QString localeName(AppLocale locale)
{
    return locale == AppLocale::ja ? QStringLiteral("ja") : QStringLiteral("en");
}

void addLocales()
{
    QTest::addColumn<int>("locale");
}

} // namespace

// Both tests gather the nameless objects of their screens in `missing` and check it at the end, so
// one run lists the gaps of several screens together.
class TestAccessibilityTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The language belongs to a shared instance. QtTest calls this after each row, a failed one
    // included, so a Japanese row cannot leave its language to the next.
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // Each model's settings screen with every mode panel, and every tool of its Device Menu.
    void settingsScreenAndTools_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<int>("locale");
        // The rows come from the catalogue, so a model added there is tested here without a
        // change, once for each language.
        for (const ModelDescription &model : ModelCatalog::all()) {
            for (AppLocale locale : {AppLocale::en, AppLocale::ja})
                QTest::newRow(qPrintable(model.id + u' ' + localeName(locale))) << model.id << int(locale);
        }
    }
    void settingsScreenAndTools()
    {
        QFETCH(QString, modelId);
        QFETCH(int, locale);
        // Set before the screens are built, so that names made during construction are in this
        // language already.
        Translations::instance().setLocale(AppLocale(locale));
        const ModelDescription &model = *ModelCatalog::find(modelId);
        const ScreenLayout &layout = *ScreenLayout::of(model);
        SimDevice sim(modelId);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        ScreenStack stack;
        stack.resize(1200, 720);
        stack.addWidget(new BaseFrame(QStringLiteral("home"), new QWidget));
        auto *frame = new DeviceSetting(modelId, layout.normalVariant, sim.portName());
        stack.open(frame);
        stack.show();
        auto *screen = frame->findChild<ModelSettingsScreen *>();
        QVERIFY(screen);
        // Not being busy can also be true before the first reading begins, so the wait asks for a
        // key's text as well.
        QVERIFY(QTest::qWaitFor([&] {
            return !screen->settings()->busy() && !screen->settings()->keyTexts().value(model.functions.first()).isEmpty();
        }, ReadTimeoutMs));
        QStringList missing = nameless(&stack);

        // The names say what a control sets or sends, in the screen's language.
        const QString firstSlot = screen->layout().mainRowsFor(layout.normalVariant).first().first();
        // Compared by its start: the name has to open with the translated text for this slot, and
        // what follows it is left free.
        const QString keyName = screen->keyButtons(firstSlot).first()->accessibleName();
        QVERIFY2(keyName.startsWith(Translations::text(QStringLiteral("access.key"), firstSlot)), qPrintable(keyName));

        // Taken after the first reading, so the tools are given labels, parameters and key texts
        // that came from the simulator.
        const DeviceToolContext context{sim.portName(), modelId, screen->settings()->layoutLabels(),
                                        screen->settings()->params(), layout.normalVariant, screen->settings()->keyTexts()};
        for (const QList<DeviceMenuAction> &row : layout.deviceMenu) {
            for (DeviceMenuAction action : row) {
                // A QPointer, because the screen is deleted some time after finish(); a plain
                // pointer would dangle and could not show that it has gone.
                QPointer<Screen> tool = DeviceTools::open(action, context);
                if (!tool)
                    continue; // runs on the settings screen itself
                stack.open(tool);
                QTRY_VERIFY(tool->isVisible());
                for (const QString &entry : nameless(tool))
                    missing << DeviceTools::objectName(action) + QStringLiteral(": ") + entry;
                tool->finish();
                // Waiting for the deletion keeps the tools from piling up on the stack, so each
                // one is opened above the settings screen.
                QTRY_VERIFY(!tool);
            }
        }
        // The check below has one fixed message, so the entries themselves are printed first.
        for (const QString &entry : std::as_const(missing))
            qWarning("nameless: %s", qPrintable(entry));
        QVERIFY2(missing.isEmpty(), "objects without a name, listed above");
    }

    // The home screen with an identified card, the key selection with every page, the record
    // editor and the in-window dialogs.
    void homeKeySelectionAndDialogs_data()
    {
        addLocales();
        QTest::newRow("en") << int(AppLocale::en);
        QTest::newRow("ja") << int(AppLocale::ja);
    }
    void homeKeySelectionAndDialogs()
    {
        QFETCH(int, locale);
        test::HomeWithUsableCard fixture;
        QVERIFY2(fixture.start(), qPrintable(fixture.errorText()));
        ScreenStack &stack = fixture.stack;
        const QString port = fixture.port();
        // The home screen takes the saved language at start: choose after it.
        Translations::instance().setLocale(AppLocale(locale));
        DeviceCheck *card = nullptr;
        // The assignment is part of the condition and runs again on each try, so `card` ends as
        // the card of the try that succeeded.
        QTRY_VERIFY_WITH_TIMEOUT((card = fixture.readyCard()), ReadTimeoutMs);
        // Model, variant, firmware version, port and state, put together from the catalogue in the
        // row's language. The comparison is exact, so order and separators are checked too.
        const QString expected = QStringLiteral("QV-Kiro, ") + Translations::text(QStringLiteral("access.variantStd"))
                                 + QStringLiteral(", ") + Translations::text(QStringLiteral("access.firmware"), card->identity().version)
                                 + QStringLiteral(", ") + port + QStringLiteral(", ")
                                 + Translations::text(QStringLiteral("access.usable"));
        QAccessibleInterface *cardFace = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(cardFace->text(QAccessible::Name), expected);
        // A name alone is not enough: the card must also report itself as a button and offer the
        // press action, or a screen reader could read it but not operate it.
        QCOMPARE(cardFace->role(), QAccessible::Button);
        QVERIFY(cardFace->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QStringList missing = nameless(&stack);

        const ModelDescription &kiro = *ModelCatalog::find(QStringLiteral("qv-kiro"));
        // The record editor gets a function that returns no ports, so the ports it is given do not
        // depend on the machine running the test.
        const QList<Screen *> screens{new KeySelection({QStringLiteral("1"), QStringLiteral("a")}, {}, kiro.defaultParams(), kiro.id, 0),
                                      new PointerEdit([] { return QList<PortInfo>(); })};
        for (Screen *screen : screens) {
            // Watches for the deletion that follows finish(), and lets the next screen open after
            // this one has gone.
            QPointer<Screen> guard(screen);
            stack.open(screen);
            QTRY_VERIFY(screen->isVisible());
            missing << nameless(screen);
            if (guard)
                guard->finish();
            QTRY_VERIFY(!guard);
        }

        // Neither dialog is awaited: both tasks start at once, and the dialogs stay open together
        // until they are answered below.
        auto asked = DialogUtilsGeneral::showEditingDialog(&stack, Translations::text(QStringLiteral("dialogDelete")));
        QTRY_VERIFY(stack.findChild<GeneralDialog *>());
        // One made-up entry, so that the picker is not checked with an empty list.
        QList<BackupStore::Entry> backups{{QStringLiteral("/x"), QDateTime::currentDateTimeUtc(), 2}};
        auto picked = (new BackupPicker(&stack, backups))->run();
        QTRY_VERIFY(stack.findChild<BackupPicker *>());
        missing << nameless(stack.findChild<GeneralDialog *>()) << nameless(stack.findChild<BackupPicker *>());
        // An invalid QVariant answers without a choice. The picker was opened last and is answered
        // first; both must be gone before the fixture and its stack are destroyed.
        stack.findChild<BackupPicker *>()->answer(QVariant());
        stack.findChild<GeneralDialog *>()->answer(QVariant());
        QTRY_VERIFY(!stack.findChild<BackupPicker *>() && !stack.findChild<GeneralDialog *>());
        for (const QString &entry : std::as_const(missing))
            qWarning("nameless: %s", qPrintable(entry));
        QVERIFY2(missing.isEmpty(), "objects without a name, listed above");
    }
};

QTEST_MAIN(TestAccessibilityTree)
#include "test_accessibility_tree.moc"
