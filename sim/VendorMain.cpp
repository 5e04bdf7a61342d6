// qv-vendor-sim: a local stand-in of the maker's web server for trying the tool without the
// internet. It serves, for one model, the model update file naming the given firmware version as
// the latest, and that firmware image; it prints its base URL and runs until stopped.
#include "VendorServer.h"

#include "catalog/ModelCatalog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using qv::sim::VendorServer;

// Exit code 2 means wrong usage, 1 that the port or the URL file could not be used; otherwise the
// code comes from the event loop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves /product/<model>/update.dat and the model's firmware image on 127.0.0.1, as the "
        "maker's web server would. Point the tool at it with QV_VENDOR_BASE_URL."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"), QStringLiteral("model id (default qv-kiro)"),
                                         QStringLiteral("ID"), QStringLiteral("qv-kiro"));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("the latest firmware version to announce"),
                                           QStringLiteral("N"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("port to listen on (default: a free one)"),
                                        QStringLiteral("PORT"), QStringLiteral("0"));
    const QCommandLineOption urlFileOption(QStringLiteral("url-file"),
                                           QStringLiteral("write the base URL into FILE once listening"),
                                           QStringLiteral("FILE"));
    parser.addOptions({modelOption, versionOption, portOption, urlFileOption});
    // Ends the program itself on --help or an unknown option, so the code below sees only
    // arguments that parsed.
    parser.process(app);

    QTextStream err(stderr);
    const qv::ModelDescription *model = qv::ModelCatalog::byId(parser.value(modelOption));
    // Checked before anything is started, because both the served paths and the image name come
    // from the model.
    if (!model) {
        err << "qv-vendor-sim: unknown model \"" << parser.value(modelOption) << "\" (models: "
            << qv::ModelCatalog::modelIds().join(QStringLiteral(", ")) << ")\n";
        return 2;
    }
    // --version has no default: left out, its value is an empty text, the conversion fails and the
    // usage message follows.
    bool versionOk = false;
    const int version = parser.value(versionOption).toInt(&versionOk);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The range is checked before the port is narrowed to 16 bits, where 65537 would turn into 1.
    // The default 0 passes and asks for a free port.
    if (!versionOk || version < 0 || !portOk || port > 65535) {
        err << "qv-vendor-sim: give --version N (a whole number) and, if any, --port 1-65535\n";
        return 2;
    }

    VendorServer server;
    if (!server.start(quint16(port))) {
        err << "qv-vendor-sim: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // The server is listening already, but requests are handled only once exec() runs the event
    // loop, so no client is answered before both files are in place.
    server.setModelLatestVersion(model->id, version);
    const QString image = model->firmwareFileName(version);
    // The one file name gives the path and also decides the content: a name ending in ".hex" gets
    // HEX text, another gets raw bytes.
    server.setFile(QStringLiteral("/product/%1/firmware/%2").arg(model->id, image), VendorServer::firmwareImage(image));

    if (parser.isSet(urlFileOption)) {
        QFile file(parser.value(urlFileOption));
        // The URL is known only after start(), since a free port is picked there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(server.baseUrl().toUtf8() + '\n') < 0) {
            err << "qv-vendor-sim: cannot write " << parser.value(urlFileOption) << "\n";
            return 1;
        }
    }
    // Qt::endl flushes, so a script reading through a pipe gets the URL before exec() blocks.
    QTextStream(stdout) << server.baseUrl() << Qt::endl;
    return app.exec();
}
