// The exchanges that read an answer: paramUpdate, paramUpdateStr, deviceDataFetch.
#include "link/SerialOps.h"

#include "link/Exchange.h"
#include "link/LinkConsole.h"
#include "link/PortQueue.h"
#include "link/PortStatus.h"
#include "link/PortReader.h"
#include "platform/EventWait.h"
#include "platform/Delay.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace qv {

namespace {

constexpr int DumpWriteWaitMs = 100;
constexpr int DumpListenMs = 1500;
constexpr int DumpAfterWaitMs = 1500;

const QString ReadErrorPrefix = QStringLiteral("Error: ");

void printReadError(const LinkError &error)
{
    linkConsoleLine(ReadErrorPrefix + error.message);
}

// Writes the command and returns the answer, or nothing (port not open, serial error, no byte
// within AnswerTimeoutMs). The answer is every byte up to and including its first line end; one
// without a line end (the model name) ends once the line has stayed quiet for AnswerQuietMs
// after its last byte. Either way the whole read stays within AnswerTimeoutMs, and the reader is
// stopped and the port closed on every path.
QCoro::Task<std::optional<QByteArray>> askAnswer(QString portName, QString command)
{
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    Exchange exchange(portName);
    if (!co_await exchange.openAndWrite(OpenMode::ReadWrite, stringToUint8List(command), ReadErrorPrefix))
        co_return std::nullopt;
    const QDeadlineTimer deadline(answerLimitMs(AnswerTimeoutMs), Qt::PreciseTimer);
    PortReader reader(*exchange.transport(), ReaderPollMs);
    reader.start();
    QByteArray answer;
    LinkError failure;
    auto complete = [&answer] { return answer.contains('\n'); };
    while (failure.ok() && !complete()) {
        const qint64 leftMs = deadline.remainingTime();
        if (leftMs <= 0)
            break;
        const int waitMs = int(answer.isEmpty() ? leftMs : std::min<qint64>(leftMs, AnswerQuietMs));
        const std::optional<PortReader::Event> event = co_await reader.next(waitMs);
        if (!event)
            break; // quiet after the answer, the time limit, or the reader ended
        if (!event->error.ok())
            failure = event->error;
        else
            answer += event->chunk;
    }
    co_await reader.stop();
    // A loop turn that came late (a busy machine) is no silence of the device: what is already
    // here still belongs to the answer, even when the time limit ran out before its first byte
    // was taken (asking again then would put a second request on the wire).
    if (failure.ok() && !complete()) {
        for (const PortReader::Event &event : reader.takeAll()) {
            if (event.error.ok())
                answer += event.chunk;
        }
        if (!complete())
            exchange.transport()->readWaiting(answer);
    }
    exchange.close();
    if (!failure.ok()) {
        printReadError(failure);
        // A device that went away under the open port is told to the caller, so it stops asking.
        if (failure.isFinal())
            recordPortError(portName, failure);
        co_return std::nullopt;
    }
    if (answer.isEmpty())
        co_return std::nullopt;
    if (const qsizetype lineEnd = answer.indexOf('\n'); lineEnd >= 0)
        answer.truncate(lineEnd + 1);
    co_return answer;
}

QCoro::Task<int> askInteger(QString portName, QString command)
{
    const std::optional<QByteArray> answer = co_await askAnswer(portName, command);
    co_return answer ? parseIntegerAnswer(*answer) : NoAnswer;
}

QCoro::Task<QString> askText(QString portName)
{
    const std::optional<QByteArray> answer = co_await askAnswer(portName, QStringLiteral("ready;"));
    co_return answer ? uint8ListToString(*answer) : QString();
}

QCoro::Task<void> fetchDump(QString portName, QString command, std::function<void(const QString &)> onChunk,
                            std::function<bool()> complete);

} // namespace

int parseIntegerAnswer(const QByteArray &chunk)
{
    const QByteArray text = chunk.trimmed();
    int digitsFrom = 0;
    if (!text.isEmpty() && (text.front() == '+' || text.front() == '-'))
        digitsFrom = 1;
    if (text.size() == digitsFrom)
        return NoAnswer;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text.at(i) < '0' || text.at(i) > '9')
            return NoAnswer;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : NoAnswer;
}

// The public exchanges taking a PortHandle are plain functions: the handle, an aggregate that
// callers often build inside the co_await expression, never becomes a coroutine argument (g++ 12
// has freed such arguments too early and copied them from wrong addresses).
QCoro::Task<int> paramUpdate(PortHandle port, QString command)
{
    return askInteger(port.name, std::move(command));
}

QCoro::Task<QString> paramUpdateStr(PortHandle port)
{
    return askText(port.name);
}

QCoro::Task<void> deviceDataFetch(PortHandle port, QString command, std::function<void(const QString &)> onChunk,
                                  std::function<bool()> complete)
{
    return fetchDump(port.name, std::move(command), std::move(onChunk), std::move(complete));
}

namespace {

// The prescribed listening time, through the delay source (so tests record it), ending `listening`
// when it runs out. Left running when the dump ends sooner: a later wake of an ended wait does
// nothing, and the shared pointer keeps the wait alive until then.
QCoro::Task<void> listenLimit(std::shared_ptr<EventWait> listening)
{
    co_await waitMs(DumpListenMs);
    listening->wake();
}

QCoro::Task<void> fetchDump(QString portName, QString command, std::function<void(const QString &)> onChunk,
                            std::function<bool()> complete)
{
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    Exchange exchange(portName);
    if (!co_await exchange.openAndWrite(OpenMode::ReadWrite, stringToUint8List(command), ReadErrorPrefix))
        co_return;
    // Bytes that arrive meanwhile wait in the system's buffer.
    co_await waitMs(DumpWriteWaitMs);

    LinkError readError;
    const auto listening = std::make_shared<EventWait>(-1);
    // Once the last cell is in, each further chunk starts the quiet again.
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setTimerType(Qt::PreciseTimer);
    QObject::connect(&quiet, &QTimer::timeout, listening.get(), &EventWait::wake);
    PortReader reader(*exchange.transport(), ReaderPollMs);
    QObject::connect(&reader, &PortReader::arrived, &reader, [&] {
        for (const PortReader::Event &event : reader.takeAll()) {
            if (!event.error.ok())
                readError = event.error;
            else if (onChunk)
                onChunk(uint8ListToString(event.chunk));
        }
        if (!readError.ok())
            listening->wake();
        else if (complete && complete())
            quiet.start(DumpQuietMs);
    });
    reader.start();
    listenLimit(listening);
    co_await listening->ended();
    quiet.stop();
    co_await reader.stop();
    exchange.close();
    if (!readError.ok()) {
        printReadError(readError);
        // The dump was cut off: a device that went away is told to the caller, as a refused
        // open is, since the chunks handed on cannot say so.
        if (readError.isFinal())
            recordPortError(portName, readError);
        co_return;
    }
    co_await waitMs(DumpAfterWaitMs);
}

} // namespace

} // namespace qv
