// Pictures of the printable sheet: the Device Menu's sheet screen, and a page of every model and
// build variant in both languages, drawn at 300 dpi as the PNG export writes it.
#include "GalleryRun.h"

#include "SheetExport.h"
#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "common/Screen.h"
#include "common/ScreenStack.h"
#include "i18n/Translations.h"
#include "macro/MacroFile.h"
#include "macro/MacroStore.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "sheet/SheetScreen.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <cstdio>

namespace qv::gallery {

namespace {

// What a configured keypad might send: shortcuts of a drawing program, a macro, mouse keys.
const QStringList SampleAssignments{
    QStringLiteral("Ctrl + z"),        QStringLiteral("Ctrl + Shift + z"), QStringLiteral("b"),
    QStringLiteral("e"),               QStringLiteral("Space"),            QStringLiteral("Ctrl + s"),
    QStringLiteral("Macro.1"),         QStringLiteral("Ctrl + c"),         QStringLiteral("Ctrl + v"),
    QStringLiteral("Tab"),             QStringLiteral(""),                 QStringLiteral("L-Shift"),
    QStringLiteral("L-Ctrl + L-Alt + Delete"), QStringLiteral("["),       QStringLiteral("]"),
    QStringLiteral("Enter"),           QStringLiteral("Mouse Left"),       QStringLiteral("Mouse Right"),
    QStringLiteral("F5"),              QStringLiteral("Ctrl + Shift + Page Down")};

// Fills a sheet's source without a device. It keeps a pointer to the model, so the model must
// outlive the result. The date and firmware version are fixed, so that a sheet comes out the same
// on each run.
SheetSource sampleSource(const ModelDescription &model, const QString &variant)
{
    SheetSource source;
    source.model = &model;
    source.variant = variant;
    source.firmwareVersion = 31;
    source.keyboard = 0;
    source.date = QDate(2026, 12, 15);
    // At most two channels; a model with one gets one.
    for (int c = 0; c < std::min<qsizetype>(2, model.channels.size()); ++c) {
        SheetChannel channel;
        channel.channel = model.channels.at(c);
        channel.params = model.defaultParams();
        channel.params.insert(QStringLiteral("channel"), c);
        channel.params.insert(QStringLiteral("version"), source.firmwareVersion);
        // Takes the 20 samples in turn, shifted by 3 for each channel so that the two differ, and
        // starts again at the end. On channel 0 slot 6 gets "Macro.1"; on channel 1 slot 3 gets
        // it, as 3 + 3 = 6, and slot 18 gets number 21 % 20 = 1, "Ctrl + Shift + z".
        for (int i = 0; i < model.slotCount(); ++i)
            channel.assignments.insert(model.functions.at(i), SampleAssignments.at((i + c * 3) % SampleAssignments.size()));
        source.channels.append(channel);
    }
    // The key must be spelled as in the assignments, so that the sheet can find the steps of the
    // macro a key names.
    source.macros.insert(QStringLiteral("Macro.1"),
                         {QStringLiteral("Press Key => L-Ctrl"), QStringLiteral("Write Key => s"),
                          QStringLiteral("Release Key => L-Ctrl"), QStringLiteral("Wait msec => 200"),
                          QStringLiteral("Write Key => Enter")});
    return source;
}

} // namespace

// Works in two parts. The pages and the PDF are written by SheetExport straight from sample data,
// without a screen; then the sheet screen is opened in the window and photographed through save().
// Failures of both parts go into one count.
QCoro::Task<int> renderSheets(ScreenStack *window, const GalleryOptions &options)
{
    int failures = 0;
    for (const ModelDescription &model : ModelCatalog::all()) {
        // The word "tools" in the list lets each model through as well: with only "tools" given,
        // the sheets of all models are written.
        if (!options.models.isEmpty() && !options.models.contains(model.id) && !options.models.contains(QStringLiteral("tools")))
            continue;
        // Both arrangements where the settings screen mirrors one of them.
        const ScreenLayout *layout = ScreenLayout::of(model);
        // A model without a screen layout still gets its sheet, in its normal variant.
        const QStringList variants = layout ? layout->variantsShown(model) : QStringList{model.normalVariant};
        for (const QString &variant : variants) {
            for (AppLocale locale : Translations::supportedLocales()) {
                Translations::instance().setLocale(locale);
                const QString path = QStringLiteral("%1/sheet-%2-%3-%4.png")
                                         .arg(options.outDir, model.id, variant, Translations::languageCode(locale));
                // The {0} picks the first channel, so a PNG holds one page. The locale must be set
                // before this call, as the page is drawn inside it.
                const bool ok = SheetExport::write(sampleSource(model, variant), {0}, SheetFormat::Png, SheetPaper::A4, path, nullptr);
                std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
                failures += ok ? 0 : 1;
            }
        }
    }
    // Back to English before the PDF, which is written in one language.
    Translations::instance().setLocale(AppLocale::en);
    const QString kiroPdf = options.outDir + QStringLiteral("/sheet-qv-kiro.pdf");
    const SheetSource kiro = sampleSource(*ModelCatalog::byId(QStringLiteral("qv-kiro")), QStringLiteral("std"));
    // Both channels go into one document, so the model used here must have at least two.
    if (!SheetExport::write(kiro, {0, 1}, SheetFormat::Pdf, SheetPaper::A4, kiroPdf, nullptr))
        ++failures;

    // The screen, at the window's starting size, in both languages, with the macro's file in
    // the user folder as a written slot leaves it.
    const QString macroFolder = MacroStore::folderFor(currentFolderPath(), kiro.model->id);
    // QFile does not create folders, so this has to come before the file is opened; a folder
    // already there is no error.
    QDir().mkpath(macroFolder);
    QFile macroFile(macroFolder + QLatin1Char('/') + MacroStore::slotFileName(1));
    Macro macro;
    // The same steps as on the sheets above, so the screen and the written pages show one macro.
    macro.commands = kiro.macros.value(QStringLiteral("Macro.1"));
    if (macroFile.open(QIODevice::WriteOnly))
        macroFile.write(MacroFile::format(kiro.model->id, macro).toUtf8());
    // Writing is buffered; closing puts the text on disk before the screen is made and may read
    // it.
    macroFile.close();
    auto *screen = new SheetScreen(QString(), *kiro.model, kiro.variant, kiro.channels.first());
    // The raw pointer would dangle if the screen closed during a wait; this one turns null and is
    // tested before finish().
    QPointer<Screen> shown(screen);
    window->open(screen);
    co_await realWaitMs(300);
    for (AppLocale locale : Translations::supportedLocales()) {
        Translations::instance().setLocale(locale);
        // The same screen stays open through the languages, so it needs a moment to take on the
        // new texts before the picture.
        co_await realWaitMs(100);
        if (!save(window, options.outDir, QStringLiteral("tool-sheet-") + Translations::languageCode(locale)))
            ++failures;
    }
    Translations::instance().setLocale(AppLocale::en);
    if (shown)
        shown->finish();
    // Lets the screen leave the window before the next series opens its own.
    co_await realWaitMs(200);
    co_return failures;
}

} // namespace qv::gallery
