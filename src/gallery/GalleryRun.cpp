/*
 * Runs the application's screens in one window and saves each state as a PNG, with a simulator
 * process standing in for the keypad where a screen needs one. renderGallery makes the window and
 * awaits the series one after another, adding up their failure counts, so a picture that fails
 * does not stop the rest. The series share the locale, the window's size and the QV_EXTRA_PORTS
 * variable, so they must not overlap, and those here that run to their end put English back. A
 * screen can close during a wait, which is why frames are held by QPointer and tested before their
 * settings are used again. Waiting is done by polling with an upper limit, so a device that stays
 * silent cannot hang the run.
 */
#include "GalleryRun.h"

#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "common/ChevronComboBox.h"
#include "common/DropdownItem.h"
#include "common/GeneralDialog.h"
#include "common/ScreenStack.h"
#include "device/DeviceSetting.h"
#include "device/ModelSettingsScreen.h"
#include "home/ExampleApp.h"
#include "i18n/Translations.h"
#include "keyselection/KeySelection.h"
#include "link/PortWatcher.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "settings/PresetStore.h"
#include "settings/SettingsModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace qv::gallery {

namespace {

// The starting size, and also the least height renderModel allows. Series that resize the window
// go back to it.
const QSize WindowSize{1200, 720};

struct Language
{
    AppLocale locale;
    const char *name;
};
// The order counts: renderHome uses the position here as the entry to choose in the language
// selector.
const Language languages[] = {{AppLocale::en, "en"}, {AppLocale::ja, "ja"}};

// A mode to photograph: its position in the drop-down's choices and its part of the file name. A
// negative mode means that the device's mode is left alone.
struct ModeShot
{
    int mode;
    const char *name;
};

// Answers "yes" to the question that shows over `window` within a few seconds, as a user
// would; nothing when none comes.
QCoro::Task<void> confirmWhenAsked(QPointer<QWidget> window)
{
    // Looks for at most 100 x 50 ms = 5 s, and stops early when the window has been deleted. The
    // wait comes before the look, so a caller can start this first and then do what raises the
    // question.
    for (int tries = 0; tries < 100 && window; ++tries) {
        co_await realWaitMs(50);
        for (GeneralDialog *dialog : window->findChildren<GeneralDialog *>()) {
            // A dialog can exist without being on screen, for instance one already answered and
            // not yet deleted; a click on that would answer nothing.
            if (dialog->isVisible()) {
                dialog->okButton()->click();
                co_return;
            }
        }
    }
}

// Layouts whose panels do not follow the mode look the same in each, so one picture called "all"
// is enough. The others get the choices at positions 0, 2 and 3.
QList<ModeShot> modesOf(const ScreenLayout &layout)
{
    if (!layout.hasModePanels || !layout.modePanel.followsMode)
        return {{-1, "all"}};
    return {{0, "gamework"}, {2, "mouse"}, {3, "pad"}};
}

// Photographs one model in one variant: start a simulator, read the device, then save each
// language and mode, and for the first variant also the state with a changed key. The model and
// layout are references held across the waits, so the caller must keep them alive until the task
// has ended.
QCoro::Task<int> renderModel(ScreenStack *window, const GalleryOptions &options, const ModelDescription &model,
                             const ScreenLayout &layout, QString variant)
{
    int failures = 0;
    // A variant other than the layout's normal one needs a device that reports the flipped
    // direction, so that the device and the screen agree.
    Simulator sim(options.simulator, model.id, variant != layout.normalVariant);
    const QString port = co_await sim.port();
    if (port.isEmpty()) {
        std::fprintf(stderr, "no simulator for %s\n", qPrintable(model.id));
        co_return 1;
    }
    // Two presets, so the list shows what a used tool shows.
    const PresetStore presets(PresetStore::folderFor(currentFolderPath(), model.id));
    // Written before the screen is made, so that the presets are there when it first lists them.
    // "Office" is looked up again by this name further down.
    presets.write(QStringLiteral("Game profile"), model.id);
    presets.write(QStringLiteral("Office"), model.id);
    QPointer<DeviceSetting> frame = new DeviceSetting(model.id, variant, port);
    window->open(frame);
    auto *screen = frame->findChild<ModelSettingsScreen *>();
    SettingsModel *settings = screen->settings();
    // The first read: done once the overlay has gone and the dump has been parsed.
    for (int i = 0; i < 300; ++i) {
        // At most 300 x 100 ms = 30 s. The test i > 30 keeps it waiting for at least 32 rounds
        // (3.2 s), since a model that has not yet begun to read is not busy either.
        co_await realWaitMs(100);
        if (!settings->busy() && !settings->keyTexts().value(model.functions.first()).isEmpty() && i > 30)
            break;
    }
    for (const Language &language : languages) {
        Translations::instance().setLocale(language.locale);
        for (const ModeShot &shot : modesOf(layout)) {
            // The mode goes through the mode drop-down's own write (the simulator takes it), so
            // the panels and the message line are what a user sees after choosing it.
            if (shot.mode >= 0) {
                const QString key = QStringLiteral("mode");
                const QString entry = settings->choices(key).value(shot.mode);
                co_await settings->changeMode(key, entry);
                // The write is awaited, and the frame may be gone by then, its settings with it.
                // Going on would use a dangling pointer, so the series ends here with one more
                // failure.
                if (!frame)
                    co_return failures + 1;
            }
            co_await realWaitMs(50);
            // The window grows downwards to show the whole screen (as a user would make it),
            // never below its starting size; it keeps the starting width, which every settings
            // screen fits.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Right only after the posted layout requests have been delivered; before that the
            // hint could still be that of the previous language or mode.
            const QSize content = frame->content()->sizeHint();
            // What the frame needs besides its scroll area, so that it can be added to the height
            // of the content.
            const int titleBar = frame->height() - frame->scrollArea()->height();
            // With 900 pixels of content and 60 around it, the height is 900 + 60 + 4 = 964. With
            // 500 it would be 564 and is raised to 720, and above 1440 it is cut, so the rest
            // stays in the scroll area.
            window->resize(WindowSize.width(), qBound(WindowSize.height(), content.height() + titleBar + 4, 1440));
            co_await realWaitMs(50);
            const QString name = QStringLiteral("%1-%2-%3-%4")
                                     .arg(model.name.toLower(), variant, QLatin1String(language.name),
                                          QLatin1String(shot.name));
            if (!save(window, options.outDir, name))
                ++failures;
        }
    }
    // The channel saved into a preset, then one key changed: the marker and the key's dot.
    if (variant == layout.variantsShown(model).first()) {
        // Done for the first variant shown only, so each model has one set of "modified" pictures.
        // One save serves both languages, as just the texts differ between them.
        Translations::instance().setLocale(AppLocale::en);
        settings->setSelectedIndex(int(settings->presetNames().indexOf(QStringLiteral("Office"))));
        // Saving over the preset asks first.
        QCoro::Task<void> confirmed = confirmWhenAsked(window);
        co_await settings->savePresetFile();
        // Makes sure the helper has ended, so that it cannot click a later dialog. If no question
        // came, this takes up to its 5 seconds.
        co_await std::move(confirmed);
        // A change made after the save, so that the channel now differs from the preset.
        const KeyAssignment changedKey{model.functions.first(), QStringLiteral("L-Ctrl + z")};
        if (frame)
            co_await settings->updateKey(changedKey, true);
        // Covers both awaits above: the frame may have closed during the save or during the key's
        // update.
        if (!frame)
            co_return failures + 1;
        // The loop above may have left the window taller.
        window->resize(WindowSize);
        for (const Language &language : languages) {
            Translations::instance().setLocale(language.locale);
            co_await realWaitMs(100);
            const QString name = QStringLiteral("%1-%2-%3-modified")
                                     .arg(model.name.toLower(), variant, QLatin1String(language.name));
            if (!save(window, options.outDir, name))
                ++failures;
        }
    }
    Translations::instance().setLocale(AppLocale::en);
    frame->finish();
    window->resize(WindowSize);
    co_await realWaitMs(100);
    co_return failures;
}

// Photographs the pages of the key selection and a search in it. It works from the model's
// description alone, so no simulator is started.
QCoro::Task<int> renderKeySelection(ScreenStack *window, const GalleryOptions &options)
{
    int failures = 0;
    const ModelDescription *kiro = ModelCatalog::find(QStringLiteral("qv-kiro"));
    for (const Language &language : languages) {
        Translations::instance().setLocale(language.locale);
        auto params = kiro->defaultParams();
        // Changes a copy of the defaults; the model's own description stays as it is.
        params[QStringLiteral("keyboard")] = 1;
        auto *selection = new KeySelection({QStringLiteral("Right"), QStringLiteral("L-Shift + a")}, {}, params, kiro->id, 0);
        // As the settings screen opens it: naming the button and channel.
        selection->setEditing(QStringLiteral("Right"), QStringLiteral("B"));
        window->open(selection);
        // Pages count from 0 in the code and from 1 in the file names: page 0 is saved as
        // keyselection-en-page1.png.
        for (int page = 0; page < 4; ++page) {
            selection->setPage(page);
            co_await realWaitMs(50);
            if (!save(window, options.outDir,
                      QStringLiteral("keyselection-%1-page%2").arg(QLatin1String(language.name)).arg(page + 1)))
                ++failures;
        }
        // A search under way: the keyboard page dimmed around what matches, the matches of
        // all pages in the row under the field.
        selection->setPage(0);
        // The search word follows the language shown. The field is found by its object name, and
        // the picture is taken even when there is none.
        if (auto *search = selection->findChild<QLineEdit *>(QStringLiteral("search")))
            search->setText(language.locale == AppLocale::ja ? QStringLiteral("へんかん") : QStringLiteral("vol"));
        co_await realWaitMs(50);
        if (!save(window, options.outDir, QStringLiteral("keyselection-%1-search").arg(QLatin1String(language.name))))
            ++failures;
        // A new screen is opened for each language, so this one has to be closed first.
        selection->finish();
        co_await realWaitMs(50);
    }
    Translations::instance().setLocale(AppLocale::en);
    co_return failures;
}

QCoro::Task<int> renderHome(ScreenStack *window, const GalleryOptions &options)
{
    int failures = 0;
    Simulator sim(options.simulator, QStringLiteral("qv-kiro"), false);
    const QString port = co_await sim.port();
    // Set before the home screen is made, so that the simulator's port can be among those it
    // finds. The variable stays set on return; renderDisconnected puts its own value there.
    qputenv("QV_EXTRA_PORTS", port.toLocal8Bit());
    auto *home = new ExampleApp;
    // The home screen is not finished at the end of this function, so it stays in the stack while
    // the later series open theirs.
    window->addWidget(home);
    window->setCurrentWidget(home);
    co_await realWaitMs(4000);
    // The language is picked in the home screen's own selector, so the selector shows it too.
    auto *selector = home->findChild<DropdownItem *>(QStringLiteral("dropdown_language"));
    for (int index = 0; index < 2; ++index) {
        const Language &language = languages[index];
        // QComboBox sends activated for a user's choice and not for an index set in code, so the
        // signal is emitted here by hand. Without a selector the locale is set directly, and the
        // pictures are still made.
        if (selector)
            Q_EMIT selector->comboBox()->activated(index);
        else
            Translations::instance().setLocale(language.locale);
        co_await realWaitMs(100);
        if (!save(window, options.outDir, QStringLiteral("home-%1").arg(QLatin1String(language.name))))
            ++failures;
    }
    if (selector)
        Q_EMIT selector->comboBox()->activated(0);
    Translations::instance().setLocale(AppLocale::en);
    co_return failures;
}

// A Kiro's settings screen after its keypad was unplugged: the simulator's port behind a link
// that the port watcher follows, removed once the channel has been read.
QCoro::Task<int> renderDisconnected(ScreenStack *window, const GalleryOptions &options)
{
    int failures = 0;
    Simulator sim(options.simulator, QStringLiteral("qv-kiro"), false);
    const QString port = co_await sim.port();
    // Holds the link and removes itself at the end of the function. It is declared after the
    // simulator, so it goes first.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyKeypad"));
    if (port.isEmpty() || !QFile::link(port, link))
        co_return 1;
    qputenv("QV_EXTRA_PORTS", link.toLocal8Bit());
    // Lets the watcher look while the link exists, so that its removal later is a change it can
    // notice.
    PortWatcher::shared()->rescan();
    QPointer<DeviceSetting> frame = new DeviceSetting(QStringLiteral("qv-kiro"), QStringLiteral("std"), link);
    window->open(frame);
    SettingsModel *settings = frame->findChild<ModelSettingsScreen *>()->settings();
    // Goes on for at least 30 rounds (3 s) and at most 300 (30 s), until the channel has been
    // read; pulling the link earlier would photograph an empty screen.
    for (int i = 0; i < 300 && (settings->busy() || settings->keyTexts().isEmpty() || i < 30); ++i)
        co_await realWaitMs(100);
    // Removes the link and not the port behind it: to the application the keypad is gone, while
    // the simulator keeps running.
    QFile::remove(link);
    // Gives the application up to 50 x 100 ms = 5 s to notice. The frame is tested first, because
    // the settings do not outlive it.
    for (int i = 0; i < 50 && frame && !settings->disconnected(); ++i)
        co_await realWaitMs(100);
    // A picture of a screen still connected would be misleading, so none is taken and one failure
    // is reported.
    if (!frame || !settings->disconnected())
        co_return 1;
    for (const Language &language : languages) {
        Translations::instance().setLocale(language.locale);
        co_await realWaitMs(50);
        if (!save(window, options.outDir, QStringLiteral("settings-disconnected-%1").arg(QLatin1String(language.name))))
            ++failures;
    }
    Translations::instance().setLocale(AppLocale::en);
    frame->finish();
    co_await realWaitMs(50);
    // The link this names is gone, so the variable must not reach the screens opened later.
    qunsetenv("QV_EXTRA_PORTS");
    co_return failures;
}

} // namespace

// Starts the process and returns without waiting for it. A start that fails is not reported here;
// it shows as an empty name from port(). The port file lies in the object's own temporary folder,
// so several simulators do not get in each other's way.
Simulator::Simulator(const QString &binary, const QString &modelId, bool flipped)
{
    const QString portFile = m_dir.filePath(QStringLiteral("port"));
    const QStringList args{QStringLiteral("--model"), modelId, QStringLiteral("--direction"),
                           flipped ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("--port-file"), portFile};
    m_process.start(binary, args);
    m_portFile = portFile;
}

Simulator::~Simulator()
{
    // Killed and then waited for, at most 2 s, because QProcess must not be destroyed while its
    // process runs. The members go in reverse order, so the folder with the port file is removed
    // after the process.
    m_process.kill();
    m_process.waitForFinished(2000);
}

// Polls the port file until a name stands in it, for at most 100 x 100 ms = 10 s, and gives up
// sooner when the process has ended. It reads members after each wait, so the Simulator must
// outlive the task.
QCoro::Task<QString> Simulator::port()
{
    for (int i = 0; i < 100 && m_process.state() != QProcess::NotRunning; ++i) {
        QFile file(m_portFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromUtf8(file.readAll()).trimmed();
            // The file may exist before anything has been written to it; empty means not ready
            // yet, so the loop goes on.
            if (!name.isEmpty())
                co_return name;
        }
        co_await realWaitMs(100);
    }
    co_return QString();
}

bool save(QWidget *window, const QString &outDir, const QString &name)
{
    // A text changed just before leaves its layout request in the queue. Delivering it now keeps
    // grab() from painting new texts in the old layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString path = outDir + u'/' + name + QStringLiteral(".png");
    // The suffix chooses the format. The folder must already be there, since saving a pixmap does
    // not create one, and a missing folder comes back as false.
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The options are taken by value: the task lives across many waits, and the series hold references
// to this copy. Each is awaited before the next starts, so the copy and the window outlive them
// all.
QCoro::Task<int> renderGallery(GalleryOptions options)
{
    int failures = 0;
    auto window = std::make_unique<ScreenStack>();
    window->resize(WindowSize);
    window->show();
    failures += co_await renderHome(window.get(), options);
    failures += co_await renderDisconnected(window.get(), options);

    for (const ModelDescription &model : ModelCatalog::all()) {
        // An empty list means all models. The filter here applies to the settings screens; the
        // series after the loop are called whatever it holds.
        if (!options.models.isEmpty() && !options.models.contains(model.id))
            continue;
        const ScreenLayout *layout = ScreenLayout::of(model);
        // A model without a layout has no settings screen to photograph and is not counted as a
        // failure.
        if (!layout)
            continue;
        for (const QString &variant : layout->variantsShown(model))
            failures += co_await renderModel(window.get(), options, model, *layout, variant);
    }
    failures += co_await renderKeySelection(window.get(), options);
    failures += co_await renderTools(window.get(), options);
    failures += co_await renderSheets(window.get(), options);
    failures += co_await renderDialogs(window.get(), options);
    failures += co_await renderFocus(window.get(), options);
    co_return failures;
}

} // namespace qv::gallery
