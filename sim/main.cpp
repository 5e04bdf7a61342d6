// Device simulator: emulates one of the keypads on a pseudo-terminal (see docs/SIMULATOR.md).
#include "PtyServer.h"
#include "SimMemory.h"
#include "SimModel.h"
#include "SimOptions.h"
#include "SimResponder.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <csignal>
#include <cstdio>

using namespace qv::sim;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Writing to a pipe whose reader has gone then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    SimOptions options;
    QString error;
    const QStringList args = QCoreApplication::arguments();
    // Looked for before parsing, so help is shown even beside wrong arguments.
    if (args.contains(QLatin1String("--help"))) {
        std::fprintf(stdout, "%s\n", qPrintable(SimOptions::usage()));
        return 0;
    }
    if (!options.parse(args, &error)) {
        std::fprintf(stderr, "qv-device-sim: %s\n%s\n", qPrintable(error), qPrintable(SimOptions::usage()));
        return 2;
    }
    const SimModel &model = *SimModel::find(options.model);
    // A negative version stands for the model's default. The responder keeps a reference to the
    // model, not a copy, so the model must outlive it.
    SimResponder responder(model, options.version >= 0 ? options.version : model.defaultVersion,
                           options.direction, options.stick, options.seed);
    responder.setStuckCells(options.stuckCells);
    if (options.erased) {
        for (int &value : responder.cells())
            value = 255;
    }
    // Loaded after the erase, which would otherwise wipe the values from the file.
    if (!options.memoryFile.isEmpty() && !SimMemory::load(options.memoryFile, responder.cells(), &error)) {
        std::fprintf(stderr, "qv-device-sim: %s\n", qPrintable(error));
        return 2;
    }
    responder.setResetOnPrepare(options.resetOnPrepare);
    responder.setFirmwareFile(options.firmwareFile);

    PtyServer server(options, responder);
    // The port has to be open before its name is printed or written below.
    if (!server.open(&error)) {
        std::fprintf(stderr, "qv-device-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stdout, "%s\n", qPrintable(server.portName()));
    // Output to a pipe is buffered, and run() keeps the process busy: without the flush a waiting
    // reader would not get the name.
    std::fflush(stdout);
    if (!options.portFile.isEmpty()) {
        // Written whole, so a reader never sees half a name.
        QSaveFile file(options.portFile);
        // commit() puts the finished file in place; if a step before it fails, the target keeps
        // its earlier content.
        if (!file.open(QIODevice::WriteOnly) || file.write(server.portName().toLocal8Bit() + '\n') < 0 || !file.commit()) {
            std::fprintf(stderr, "qv-device-sim: cannot write %s\n", qPrintable(options.portFile));
            return 1;
        }
    }
    return server.run();
}
