#pragma once

#include "SimResponder.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::sim {

struct SimOptions
{
    QString model = QStringLiteral("qv-kiro");
    int version = -1;   // -1: the model's own
    int direction = 0;
    QString memoryFile;
    QString memoryOutFile;
    StickScenario stick;
    int stickNoise = -1;
    int stickSilentFirst = 0;
    int stickSilentCount = 0;
    QString firmwareFile; // the device's program memory; see SimResponder::setFirmwareFile
    QString logFile;
    QString answerLogFile; // when each answer began to go out (see PtyServer::noteAnswer)
    QString portFile;
    unsigned seed = 1;

    // Faults.
    bool silent = false;
    bool garbage = false;
    bool splitBytes = false;
    bool splitAnswers = false; // single-value answers in two halves, chunkGapMs apart
    bool keepReplies = false;  // a reply goes on when a client opens the port
    int chunkGapMs = -1; // -1: the default for the reply kind
    int delayMs = 0;
    int busyMs = 0; // after each command that changes memory, the device takes this long to answer anything
    int vanishAfter = -1;
    int vanishAfterBytes = -1; // -1: never; else the port goes away once this many reply bytes went out
    QList<int> stuckCells; // writes to these cells are taken in but change nothing
    bool erased = false;         // every cell starts at 255, as a memory never written
    bool resetOnPrepare = false; // the prepare command erases every cell

    // Parses the arguments (program name first); false with `error` set on wrong usage.
    bool parse(const QStringList &arguments, QString *error);
    static QString usage();
};

} // namespace qv::sim
