#include "home/AppStart.h"

#include "common/AppFont.h"
#include "common/LocaleProvider.h"
#include "common/ScreenStack.h"
#include "home/ExampleApp.h"
#include "home/ScreenshotOnStart.h"
#include "home/WindowSetup.h"
#include "i18n/Translations.h"
#include "platform/WebAccess.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QUrl>

namespace qv {

int runApplication(int argc, char *argv[])
{
    AppFont::prepareInBackground();
    QApplication app(argc, argv);
    // Where QSettings keeps the one preference, "language".
    QCoreApplication::setOrganizationName(QStringLiteral("QV-Device"));
    QCoreApplication::setApplicationName(QStringLiteral("qvsettingtool"));
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QV_APP_ID));
    AppFont::registerFaces();
    QApplication::setFont(AppFont::font(14));
    setUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });

    Translations::instance().setLocale(AppLocale::en);
    LocaleProvider::install();

    ScreenStack window;
    WindowSetup::setupWindow(&window, qEnvironmentVariable("QV_SCALE_FACTOR").toDouble());
    auto *home = new ExampleApp({}, {}, nullptr, ExampleApp::ChecksStart::AfterFirstPaint);
    // The icon (decoding it loads Qt's picture format plugins) only matters to the desktop's task
    // list: it follows the first frame.
    QObject::connect(home, &ExampleApp::firstPainted, &window, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/asset/img/app-icon.png")));
    });
    window.addWidget(home);
    window.show();
    // Keyboard users start on the first control, as on every screen opened later.
    home->focusInitialControl();

    if (ScreenshotOnStart::requested())
        [[maybe_unused]] auto task = ScreenshotOnStart::grabAndQuit(&window);
    return app.exec();
}

} // namespace qv
