#pragma once

#include "SimModel.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <random>

namespace qv::sim {

// Where "xSTK;" and "ySTK;" read the stick: resting with a little noise, pushed forward, or fixed;
// with an amount of noise, and a run of stick requests left unanswered.
struct StickScenario
{
    enum class Kind { Neutral, Forward, Fixed } kind = Kind::Neutral;
    int x = 512;
    int y = 512;
    int noise = -1; // ± this much on every reading; -1: 3 for neutral and forward, 0 for fixed
    // Stick requests (counted from 1 over both axes) first .. first + count - 1 get no answer.
    int silentFirst = 0;
    int silentCount = 0;

    int noiseAmount() const;
    bool silentAt(int request) const;

    // "neutral", "forward" or "fixed:X,Y"; nothing when the text is none of them.
    static std::optional<StickScenario> parse(const QString &text);
};

// The device side of the protocol: one command in, the reply (if any) out, memory updated.
class SimResponder
{
public:
    struct Reply
    {
        QByteArray bytes;       // empty: no answer
        bool dump = false;      // a dump goes out in many chunks
        bool memoryChanged = false;
    };

    SimResponder(const SimModel &model, int version, int direction, StickScenario stick, unsigned seed);

    QMap<int, int> &cells() { return m_cells; }
    // Cells that keep their value whatever is written to them, as a worn memory cell does.
    void setStuckCells(const QList<int> &addresses) { m_stuckCells = addresses; }
    // The prepare command erases every cell (255), as a firmware that clears its settings before
    // it takes new ones: only a whole write after it leaves them right.
    void setResetOnPrepare(bool on) { m_resetOnPrepare = on; }
    const SimModel &model() const { return m_model; }
    // The device's program memory as a file, which a flashing tool may write over between two
    // commands: it is read again before each one. A missing file is the firmware the device
    // started with; a file whose first line is "qv-sim-firmware version N" runs and answers N to
    // the version requests; anything else does not start, and the device answers nothing at all.
    void setFirmwareFile(const QString &path) { m_firmwareFile = path; }

    // `command` is the raw text received, ";" included when it had one.
    Reply handle(const QString &command);

private:
    QByteArray integer(int value) const;
    QByteArray dump(int channel) const;
    int stickReading(bool xAxis);
    QByteArray stickReply(bool xAxis);
    bool writeCell(const QString &body);
    // The version the flashed program answers; nothing when the program does not run.
    std::optional<int> runningVersion() const;

    const SimModel &m_model;
    int m_version;
    int m_direction;
    StickScenario m_stick;
    int m_stickRequests = 0;
    std::mt19937 m_random;
    QMap<int, int> m_cells;
    QList<int> m_stuckCells;
    bool m_resetOnPrepare = false;
    QString m_firmwareFile;
};

} // namespace qv::sim
