#include "home/AppStart.h"

#include <QApplication>
#include <QLabel>

namespace qv {

int runApplication(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("QV-Device Key Setting Tool"));
    window.setWindowTitle(QStringLiteral("QV-Device Key Setting Tool"));
    window.show();
    return app.exec();
}

} // namespace qv
