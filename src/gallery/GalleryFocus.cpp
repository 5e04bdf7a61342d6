// The keyboard's focus ring, one picture per screen on a typical control, in both languages.
#include "GalleryRun.h"

#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "common/Screen.h"
#include "common/ScreenStack.h"
#include "device/DeviceSetting.h"
#include "device/DeviceTools.h"
#include "device/KeyButton.h"
#include "device/ModelSettingsScreen.h"
#include "home/DeviceCheck.h"
#include "home/ExampleApp.h"
#include "i18n/Translations.h"
#include "keyselection/KeySelection.h"
#include "link/PortList.h"
#include "platform/Delay.h"
#include "settings/SettingsModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <cstdio>

namespace qv::gallery {

namespace {

// Used for the simulator, the catalog entry and the screens alike. They have to agree, or the
// settings screen would talk to a device of another model.
const QString FocusModel = QStringLiteral("qv-kiro");

// Focus as the keyboard gives it (Tab), so the ring shows; then one picture per language.
QCoro::Task<int> shootFocused(ScreenStack *window, const GalleryOptions &options, QWidget *control, QString name)
{
    int failures = 0;
    // Qt gives a widget the keyboard focus only within the active window, so without this
    // setFocus() could leave the picture without a ring.
    QApplication::setActiveWindow(window);
    for (const char *language : {"en", "ja"}) {
        Translations::instance().setLocale(QLatin1String(language) == QLatin1String("ja") ? AppLocale::ja : AppLocale::en);
        // A null control is allowed: the picture is still taken, with the focus wherever the
        // screen has put it.
        if (control)
            control->setFocus(Qt::TabFocusReason);
        co_await realWaitMs(150);
        if (!save(window, options.outDir, QStringLiteral("focus-%1-%2").arg(name, QLatin1String(language))))
            ++failures;
    }
    Translations::instance().setLocale(AppLocale::en);
    co_return failures;
}

// Finds a child by object name. A null root gives null, and shootFocused accepts null in turn, so
// a control that is not there costs the ring and not the run.
template<typename T>
T *named(QWidget *root, const char *objectName)
{
    return root ? root->findChild<T *>(QLatin1String(objectName)) : nullptr;
}

} // namespace

// Goes through home screen, settings screen, key selection and tools in that order, because each
// later step leans on an earlier one: the tools need the settings read from the device. The
// simulator is a local, so it runs until the coroutine ends, after the screens have been closed.
QCoro::Task<int> renderFocus(ScreenStack *window, const GalleryOptions &options)
{
    int failures = 0;
    Simulator sim(options.simulator, FocusModel, false);
    const QString port = co_await sim.port();
    // Without a device no picture of this series can be made; the whole series counts as one
    // failure.
    if (port.isEmpty()) {
        std::fprintf(stderr, "no simulator for the focus pictures\n");
        co_return 1;
    }
    window->show();

    // Hands the home screen a list with just the simulator's port, so that the picture does not
    // depend on what is plugged into this computer.
    QPointer<ExampleApp> home = new ExampleApp([port] { return QList<PortInfo>{PortInfo{port, QStringLiteral("Arduino LLC"), {}, true, -1, -1, {}}}; });
    window->open(home);
    co_await realWaitMs(3000);
    failures += co_await shootFocused(window, options, home->findChild<DeviceCheck *>(), QStringLiteral("home-card"));
    failures += co_await shootFocused(window, options, named<QAbstractButton>(home, "refreshButton"), QStringLiteral("home-refresh"));
    failures += co_await shootFocused(window, options, home->findChild<QAbstractButton *>(), QStringLiteral("home-link"));

    // The id must be in the catalog, since the result is dereferenced at once.
    const ModelDescription &model = *ModelCatalog::find(FocusModel);
    QPointer<DeviceSetting> frame = new DeviceSetting(FocusModel, QStringLiteral("std"), port);
    window->open(frame);
    auto *screen = frame->findChild<ModelSettingsScreen *>();
    // Waits for the first read, at most 200 x 100 ms = 20 s. The test i > 10 holds it for at least
    // 12 rounds (1.2 s), so that a screen which is idle because it has not begun to read is not
    // taken for a finished one.
    for (int i = 0; i < 200; ++i) {
        co_await realWaitMs(100);
        if (!screen->settings()->busy() && !screen->settings()->keyTexts().value(model.functions.first()).isEmpty() && i > 10)
            break;
    }
    const QList<KeyButton *> keys = screen->keyButtons(model.functions.first());
    failures += co_await shootFocused(window, options, keys.isEmpty() ? nullptr : keys.first(), QStringLiteral("settings-key"));
    failures += co_await shootFocused(window, options, named<QWidget>(screen, "dropdown_mode"), QStringLiteral("settings-dropdown"));

    auto *selection = new KeySelection({model.functions.first(), QStringLiteral("a")}, {}, model.defaultParams(), FocusModel, 0);
    window->open(selection);
    co_await realWaitMs(200);
    failures += co_await shootFocused(window, options, named<QWidget>(selection, "page1"), QStringLiteral("keyselection-source"));
    QWidget *cap = nullptr;
    // The first key that can be seen. Keys on pages not shown are buttons of the same class, and a
    // hidden widget would show no ring. The class is matched by name, so its header is not needed.
    for (QWidget *w : selection->findChildren<QAbstractButton *>()) {
        if (w->inherits("qv::KeyCap") && w->isVisible()) {
            cap = w;
            break;
        }
    }
    failures += co_await shootFocused(window, options, cap, QStringLiteral("keyselection-key"));
    selection->finish();
    co_await realWaitMs(100);

    // Every tool of the Device Menu, on the control it opens with.
    const ScreenLayout &layout = *ScreenLayout::of(model);
    // Filled from the settings screen, so it must come after the read above has ended; before
    // that, labels, parameters and key texts would not be the device's.
    const DeviceToolContext context{port, FocusModel, screen->settings()->layoutLabels(), screen->settings()->params(),
                                    QStringLiteral("std"), screen->settings()->keyTexts()};
    for (const QList<DeviceMenuAction> &row : layout.deviceMenu) {
        for (DeviceMenuAction action : row) {
            // Some actions may open no screen; those are passed over without counting as a
            // failure.
            QPointer<Screen> tool = DeviceTools::open(action, context);
            if (!tool)
                continue;
            window->open(tool);
            co_await realWaitMs(1500);
            // The tool may have closed itself during the wait, and again while it was
            // photographed, so the pointer is tested before each use.
            if (tool) {
                QWidget *first = tool->initialFocus();
                failures += co_await shootFocused(window, options, first, QStringLiteral("tool-") + DeviceTools::objectName(action));
            }
            if (tool)
                tool->finish();
            co_await realWaitMs(200);
        }
    }
    // Closed in the reverse order of opening, the settings screen before the home screen beneath
    // it.
    if (frame)
        frame->finish();
    if (home)
        home->finish();
    co_await realWaitMs(200);
    co_return failures;
}

} // namespace qv::gallery
