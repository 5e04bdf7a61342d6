#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

namespace qv {

// A port looked up by name once and kept for a series of exchanges.
// It is never held open: each exchange opens and closes it.
struct PortHandle
{
    QString name;
};

// The no-answer value of the integer read.
inline constexpr int NoAnswer = 65535;

// How long paramUpdate and paramUpdateStr wait (in real time) for an answer, from the write to
// its end, before they give up with NoAnswer / "" (or take what came): a silent device must not
// keep a caller waiting forever.
inline constexpr int AnswerTimeoutMs = 1000;
// An answer without a line end is whole once the line has been quiet this long after its last
// byte: well above the gaps of a USB link that hands one answer over in two pieces.
inline constexpr int AnswerQuietMs = 50;
// After the last cell of a dump, the quiet (real time) that ends the listening.
inline constexpr int DumpQuietMs = 50;
// The background reader waits at most this long for input per poll.
inline constexpr int ReaderPollMs = 10;

// One complete exchange each: open, configure, write one command, (read), close.
// Exchanges on one port name are queued by the link, so two never overlap.
QCoro::Task<bool> SerialWrite(QString portName, QString command);
QCoro::Task<bool> SerialWriteCheck(int attempt, QString portName, QString command, int waitMs = 5);
QCoro::Task<bool> SerialWritePrepare(int attempt, QString portName);
QCoro::Task<int> paramUpdate(PortHandle port, QString command);
QCoro::Task<QString> paramUpdateStr(PortHandle port);
// The dump listens up to its 1.5 s. With `complete` it ends sooner: once `complete()` (asked after
// every chunk handed on) says the last cell has come and the line has then stayed quiet for
// DumpQuietMs, so cells that follow in the same burst (device-wide ones) still arrive.
QCoro::Task<void> deviceDataFetch(PortHandle port, QString command, std::function<void(const QString &)> onChunk,
                                  std::function<bool()> complete = {});
QCoro::Task<void> TempForUno4(PortHandle port);

QByteArray stringToUint8List(const QString &text);
QString uint8ListToString(const QByteArray &bytes);

// An integer answer read as a decimal integer (optional sign, digits, white space around);
// NoAnswer for anything else.
int parseIntegerAnswer(const QByteArray &chunk);

} // namespace qv
