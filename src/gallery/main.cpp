// qv-gallery OUTDIR [--sim PATH] [MODEL...]: pictures of every screen, headless.
#include "GalleryRun.h"

#include "common/AppFont.h"
#include "common/LocaleProvider.h"
#include "i18n/Translations.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

// Renders the gallery without user input: it reads the arguments, creates the output folder, and
// runs the coroutine renderGallery inside the Qt event loop. The count of failed pictures it
// returns becomes the exit code, 0 for none and 1 otherwise, while a call without OUTDIR ends with
// 2.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QV-Device"));
    QCoreApplication::setApplicationName(QStringLiteral("qvsettingtool-gallery"));
    QApplication::setFont(qv::AppFont::font(14));
    qv::Translations::instance().setLocale(qv::AppLocale::en);
    qv::LocaleProvider::install();

    QStringList args = QCoreApplication::arguments().mid(1);
    qv::gallery::GalleryOptions options;
    options.simulator = QCoreApplication::applicationDirPath() + QStringLiteral("/qv-device-sim");
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--sim") && i + 1 < args.size())
            options.simulator = args.at(++i);
        else if (options.outDir.isEmpty())
            options.outDir = args.at(i);
        else
            options.models.append(args.at(i));
    }
    if (options.outDir.isEmpty()) {
        std::fprintf(stderr, "usage: qv-gallery OUTDIR [--sim PATH] [MODEL...]\n");
        return 2;
    }
    QDir().mkpath(options.outDir);

    int failures = 0;
    // The coroutine reaches its captures through this lambda object, so run, options and failures
    // must live until exec returns.
    auto run = [&]() -> QCoro::Task<void> {
        failures = co_await qv::gallery::renderGallery(options);
        QCoreApplication::exit(failures == 0 ? 0 : 1);
    };
    // Starts from inside the loop, because QCoreApplication::exit has no effect before exec runs.
    QTimer::singleShot(0, &app, [&] { [[maybe_unused]] auto task = run(); });
    return app.exec();
}
