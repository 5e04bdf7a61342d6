#pragma once

// The screen fault matrix's table: the operations the screens offer, the device faults, and
// what each cell should end with.
#include "DeviceFaults.h"

#include <QList>
#include <QString>

namespace qv::test {

inline const QString Model = QStringLiteral("qv-kiro");
inline const QString ArchivePath = QStringLiteral("/product/updater/updater.zip");
inline const QString ImageName = QStringLiteral("QV-Kiro v31.hex");
// The settings screen's first read, "version", "keyboard" and "read100;": 3 commands and this
// many reply bytes from a fresh Kiro.
constexpr int FirstReadCommands = 3;
constexpr int FirstReadBytes = 936;
constexpr int ParallelLanes = 8;
constexpr int NobodyId = 65534;

enum class Op { Read, KeyWrite, ParamWrite, PresetLoad, AllKeyClear, Backup, MacroWrite, Stick, Flash };

// One operation: the bound it must end within and where a vanishing device goes away (0: no
// cell, the operation gets no reply to cut).
struct Operation
{
    Op op;
    QString name;
    int boundMs;
    int vanishAfterBytes;
    int vanishAfterCommands;
};

inline const QList<Operation> &operations()
{
    // A vanishing device takes the command that ends it, and a write sent the moment after may
    // still land before the port closes (it then looks sent, as it would on a real device): a
    // write-only operation's device goes while more than one write is still to come.
    static const QList<Operation> list{
        // Cut in the dump; gone at the dump's request.
        {Op::Read, "channel read", 20000, 200, 2},
        // A key write gets no reply: cut in the screen's read, the write then finds no port; gone
        // at the first of its three cells.
        {Op::KeyWrite, "key write", 30000, 200, FirstReadCommands},
        {Op::ParamWrite, "parameter write", 30000, 200, FirstReadCommands},
        // Cut in the read-back after the writes.
        {Op::PresetLoad, "preset load", 45000, FirstReadBytes + 300, FirstReadCommands + 20},
        {Op::AllKeyClear, "All Key Clear", 45000, FirstReadBytes + 300, FirstReadCommands + 20},
        // Cut in the second channel's dump.
        {Op::Backup, "backup", 45000, 2 * FirstReadBytes + 300, FirstReadCommands + 4},
        // The slot write only writes: gone at the third of its six texts.
        {Op::MacroWrite, "macro write", 20000, 0, 2},
        // The live view asks too: the device goes during the live view or the run.
        {Op::Stick, "stick calibration", 30000, 20, 20},
        // The backup before flashing meets the fault.
        {Op::Flash, "flash", 60000, 200, 3},
    };
    return list;
}

struct FaultRow
{
    DeviceFault fault;
    QString name;
    // Whether each operation, in the order of operations(), ends done.
    QList<bool> done;
    bool lanePerCell; // else one lane (one device, one settings screen) for the row
};

inline const QList<FaultRow> &faults()
{
    // Every write begins with "ready;": a device that answers nothing, only garbage or a cut
    // model name is written nothing, and whatever reads fails; a settings screen whose read
    // failed offers "Read again" instead of its writes (keys and parameters are not done).
    //                                        read   key   param preset clear backup macro stick flash
    static const QList<FaultRow> list{
        {DeviceFault::None, "healthy", {true, true, true, true, true, true, true, true, true}, false},
        {DeviceFault::Silent, "silent", {false, false, false, false, false, false, false, false, false}, true},
        {DeviceFault::Garbage, "garbage", {false, false, false, false, false, false, false, false, false}, false},
        // Single values come whole, so the device check and the stick calibration are done; dumps
        // arrive cut short, so the screen is unread.
        {DeviceFault::OneByteChunks, "one-byte chunks", {false, false, false, false, false, false, true, true, false}, false},
        {DeviceFault::SplitAnswers, "split answers", {true, true, true, true, true, true, true, true, true}, false},
        {DeviceFault::Slow, "slow answers", {true, true, true, true, true, true, true, true, true}, true},
        {DeviceFault::GoneMidReply, "gone mid-reply", {false, false, false, false, false, false, true, false, false}, true},
        {DeviceFault::GoneMidWrite, "gone mid-write", {false, false, false, false, false, false, false, false, false}, true},
        {DeviceFault::NoPort, "no such port", {false, false, false, false, false, false, false, false, false}, false},
        {DeviceFault::NoPermission, "no permission", {false, false, false, false, false, false, false, false, false}, false},
        // Another program keeps the port: every operation waits its bounded time and says so.
        {DeviceFault::BusyPort, "busy port", {false, false, false, false, false, false, false, false, false}, false},
        // The screens were opened on a Kiro whose port name a Ravo took after the first read.
        {DeviceFault::SwappedDevice, "swapped device", {true, false, false, false, false, false, false, false, false}, false},
    };
    return list;
}

inline bool hasCell(const FaultRow &row, const Operation &op)
{
    return row.fault != DeviceFault::GoneMidReply || op.vanishAfterBytes > 0;
}

inline QString cellKey(const FaultRow &row, const Operation &op)
{
    return row.name + QStringLiteral(" × ") + op.name;
}

inline QString grabName(const QString &key)
{
    return QStringLiteral("screen-fault-") + QString(key).replace(QStringLiteral(" × "), QStringLiteral("-")).replace(u' ', u'-');
}


} // namespace qv::test
