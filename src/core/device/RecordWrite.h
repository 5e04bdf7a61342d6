#pragma once

#include "link/PortList.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

// The record editor's write of one raw record, shared by its screen and `qvtool record`.
namespace RecordWrite {

using PortLister = std::function<QList<PortInfo>()>;

enum class Outcome {
    Done,        // the record and "complete;" were written
    WriteFailed, // the record (after its retries) or "complete;" could not be written
    NotAllowed,  // the port is not one of the record editor's ports: nothing was sent
    NotDigits,   // A or B is empty or holds anything but decimal digits: nothing was sent
};

// How long each outcome's message stays in the message line (MessageLine::ShownMs and
// FailureShownMs: long enough to be read).
inline constexpr int DoneShownMs = 8000;
inline constexpr int ErrorShownMs = 10000;

// The ports a record may go to: the candidates among `ports` (USB manufacturer containing
// "Arduino", and the QV_EXTRA_PORTS names), in their order.
QStringList allowedPorts(const QList<PortInfo> &ports);

// A + B + ";", as typed: nothing is checked or trimmed (see isRecordField).
QString recordCommand(const QString &recordA, const QString &recordB);

// A field the device can take: 1 to MaxFieldDigits ASCII digits. The device's grammar has
// nothing else (an address, then a value, both decimal), and anything more (";", a line end,
// ESC, a letter) would make it run a second command or misread this one.
inline constexpr int MaxFieldDigits = 8;
bool isRecordField(const QString &text);

// Refuses fields that are not isRecordField; then enumerates the ports again (`listPorts`, by
// default listSerialPorts) and refuses a port that is no longer among the allowed ones; then
// makes sure a keypad of the catalogue answers "ready;" (holding the port's lock); then writes
// the record with SerialWriteCheck and "complete;".
QCoro::Task<Outcome> write(QString portName, QString recordA, QString recordB, PortLister listPorts = {});

// The message of an outcome in the current locale, and how long it stays.
QString message(Outcome outcome);
int shownMs(Outcome outcome);

} // namespace RecordWrite
} // namespace qv
