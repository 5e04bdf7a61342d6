// The floor of the start-up benchmark: a bare Qt 6 window of the tool's size with one label.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("QV-Device"));
    window.resize(1200, 720);
    window.show();
    return app.exec();
}
