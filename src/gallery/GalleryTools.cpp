// Pictures of the Device Menu's tools and the record editor for the user guide.
#include "GalleryRun.h"

#include "common/Screen.h"
#include "common/ScreenStack.h"
#include "firmware/FirmUpdate.h"
#include "i18n/Translations.h"
#include "macro/MacroEditor.h"
#include "macro/MacroEditorModel.h"
#include "macro/MacroStore.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "record/PointerEdit.h"
#include "stick/StickAdjust.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <cstdio>

namespace qv::gallery {

namespace {

const QString ToolModel = QStringLiteral("qv-kiro");

// A macro file, so the editor shows what a used one shows.
void writeSampleMacro()
{
    const QString folder = MacroStore::folderFor(currentFolderPath(), ToolModel);
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Greeting"));
    if (file.open(QIODevice::WriteOnly))
        file.write("qv-kiro\n1\n0\n0\nPress Key => L-Shift\nWrite Key => h\nRelease Key => L-Shift\n"
                   "Write Key => e\nWrite Key => l\nWrite Key => l\nWrite Key => o\nWait msec => 200\n"
                   "Write Key => Enter");
}

// One tool in both languages; `settleMs` lets its first exchanges with the device finish.
QCoro::Task<int> shoot(ScreenStack *window, const GalleryOptions &options, Screen *tool, QString name, int settleMs)
{
    int failures = 0;
    QPointer<Screen> screen(tool);
    // At the window's starting size, as a user first sees the tool.
    window->open(tool);
    co_await realWaitMs(settleMs);
    for (const char *language : {"en", "ja"}) {
        Translations::instance().setLocale(QLatin1String(language) == QLatin1String("ja") ? AppLocale::ja : AppLocale::en);
        co_await realWaitMs(100);
        if (!save(window, options.outDir, QStringLiteral("tool-%1-%2").arg(name, QLatin1String(language))))
            ++failures;
    }
    Translations::instance().setLocale(AppLocale::en);
    if (screen)
        screen->finish();
    co_await realWaitMs(200);
    co_return failures;
}

} // namespace

QCoro::Task<int> renderTools(ScreenStack *window, const GalleryOptions &options)
{
    int failures = 0;
    Simulator sim(options.simulator, ToolModel, false);
    const QString port = co_await sim.port();
    if (port.isEmpty()) {
        std::fprintf(stderr, "no simulator for the tools\n");
        co_return 1;
    }
    writeSampleMacro();
    auto *macro = new MacroEditor(port, ToolModel);
    macro->editor()->loadFiles();
    macro->editor()->selectFile(0);
    macro->editor()->readMacroFile();
    failures += co_await shoot(window, options, macro, QStringLiteral("macro"), 500);
    failures += co_await shoot(window, options, new StickAdjust(port, ToolModel), QStringLiteral("stick"), 3000);
    failures += co_await shoot(window, options, new FirmUpdate(port, ToolModel), QStringLiteral("firmware"), 3000);
    // The record editor lists the candidate ports, the simulated one among them.
    qputenv("QV_EXTRA_PORTS", port.toLocal8Bit());
    failures += co_await shoot(window, options, new PointerEdit, QStringLiteral("record"), 1000);
    co_return failures;
}

} // namespace qv::gallery
