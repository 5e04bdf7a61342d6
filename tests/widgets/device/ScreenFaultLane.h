#pragma once

// The lanes of the screen fault matrix: a lane is one simulated device (or a missing port) and
// the screens that run the cells on it, one after another, each cell driven through the
// screen's controls while the event loop turns, so that lanes run side by side.
#include "ScreenFaultTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qv::test {

// What one cell saw.
struct Outcome
{
    bool ended = false;
    qint64 elapsedMs = 0;
    bool done = false;      // what the screen shows as done
    QString message;        // the last message shown ("" when none)
    QString successMessage; // the operation's own success text ("" when it has none)
    bool overlayGone = false;
    bool usable = false;
    QString notes;          // anything else that went wrong
};

class FaultLane
{
public:
    virtual ~FaultLane() = default;
    virtual void start() = 0;
    virtual bool finished() const = 0;
    // Each cell's outcome by its name (cellKey).
    virtual const QHash<QString, Outcome> &results() const = 0;
};

// `number` tells the lanes apart (a boot port name of its own); `macroSlot` is the slot its
// macro write uses; backups go below `scratchFolder`.
std::unique_ptr<FaultLane> makeFaultLane(const FaultRow &row, QList<const Operation *> ops, int number, int macroSlot,
                                         QString scratchFolder);

// Runs `lanes`, at most `parallel` at a time; false when one outlives `limitMs`.
bool runLanes(const std::vector<std::unique_ptr<FaultLane>> &lanes, int parallel, int limitMs);

} // namespace qv::test
