#pragma once

// The device faults of the fault matrices (qvtool's and the screens'): how the simulator plays
// each, and a preset that writes every key of a Kiro channel.
#include "catalog/ModelCatalog.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv::test {

// BusyPort: another program holds the port's lock all the while (ForeignPortLock).
// SwappedDevice: the port leads to a Ravo while the work is for a Kiro (qvtool's --model; a
// screen opened on the Kiro finds its port name taken by the Ravo before it writes).
// FullDisk is a fault of the computer, not of the device: a healthy device, and a documents
// folder on a file system with no byte left (see FullDisk.h).
enum class DeviceFault {
    None,
    Silent,
    Garbage,
    OneByteChunks,
    SplitAnswers,
    Slow,
    GoneMidReply,
    GoneMidWrite,
    NoPort,
    NoPermission,
    BusyPort,
    SwappedDevice,
    FullDisk,
};

// The model the simulator plays for a fault whose device is not the Kiro the work is for.
inline QString swappedModel()
{
    return QStringLiteral("qv-ravo");
}

// The simulator's options for `fault`. A vanishing device goes after `vanishAfterBytes` reply
// bytes ("gone mid-reply") or at command `vanishAfterCommands` + 1 ("gone mid-write").
inline QStringList faultSimArguments(DeviceFault fault, int vanishAfterBytes, int vanishAfterCommands)
{
    switch (fault) {
    case DeviceFault::Silent:
        return {QStringLiteral("--silent")};
    case DeviceFault::Garbage:
        return {QStringLiteral("--garbage")};
    case DeviceFault::OneByteChunks:
        // Well inside the link's quiet after an answer's last byte, even on a busy machine: a
        // single value comes whole, a dump far too slowly.
        return {QStringLiteral("--split-bytes"), QStringLiteral("--chunk-gap"), QStringLiteral("5")};
    case DeviceFault::SplitAnswers:
        // A single value in two reads, as a USB link may hand it over; dumps as usual.
        return {QStringLiteral("--split-answers"), QStringLiteral("--chunk-gap"), QStringLiteral("10")};
    case DeviceFault::Slow:
        // Every answer 400 ms late, still inside the link's time limit for an answer.
        return {QStringLiteral("--delay"), QStringLiteral("400")};
    case DeviceFault::GoneMidReply:
        return {QStringLiteral("--vanish-after-bytes"), QString::number(vanishAfterBytes)};
    case DeviceFault::GoneMidWrite:
        return {QStringLiteral("--vanish-after"), QString::number(vanishAfterCommands)};
    default:
        return {};
    }
}

// A port name no device has.
inline QString missingPortName()
{
    return QStringLiteral("/dev/ttyQVgone0");
}

// A whole Kiro channel's preset (every key from z downwards, Pad mode), so a load writes every
// key and a few parameters.
inline QByteArray wholeKiroPreset()
{
    const QStringList slotNames = ModelCatalog::find(QStringLiteral("qv-kiro"))->functions;
    QStringList lines{QStringLiteral("qv-kiro")};
    for (qsizetype i = 0; i < slotNames.size(); ++i)
        lines << slotNames.at(i) + QStringLiteral(" :_ ") + QChar(char('z' - i % 26));
    lines << QStringLiteral("mode :_ 2") << QStringLiteral("senseFwd :_ 4") << QStringLiteral("senseLeft :_ 0")
          << QStringLiteral("senseBwd :_ 0") << QStringLiteral("senseRight :_ 0") << QStringLiteral("stickMode :_ 0")
          << QStringLiteral("wheelVel :_ 0") << QStringLiteral("rotation :_ 255");
    return lines.join(u'\n').toUtf8();
}

} // namespace qv::test
