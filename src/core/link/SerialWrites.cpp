// The exchanges that only write: SerialWrite, SerialWriteCheck, SerialWritePrepare, TempForUno4.
#include "link/SerialOps.h"

#include "link/Exchange.h"
#include "link/LinkConsole.h"
#include "link/PortQueue.h"
#include "platform/Delay.h"

#include <algorithm>

namespace qv {

namespace {

// Attempts count from 0, so a call that starts at 0 makes up to five tries (0, 1, 2, 3, 4), while
// one that starts at 3 makes two.
constexpr int LastAttempt = 4;
constexpr int PlainWriteWaitMs = 100;
constexpr int OpenRetryWaitMs = 500;
constexpr int AfterRetryWaitMs = 200;
constexpr char PrepareCommand[] = "00990;";
constexpr int PrepareClosedWaitMs = 1000;
constexpr int PrepareOpenedWaitMs = 100;
constexpr int PrepareWrittenWaitMs = 200;
constexpr int BoardSettleWaitMs = 500;

const QString SerialErrorPrefix = QStringLiteral("err: ");

void printSerialError(const LinkError &error)
{
    linkConsoleLine(SerialErrorPrefix + error.message);
}

// Makes one attempt and, if it fails, calls itself with the next number. It takes no turn in the
// port queue itself: SerialWriteCheck holds one turn around the whole chain.
QCoro::Task<bool> writeCheckAttempt(int attempt, QString portName, QString command, int waitAfterMs)
{
    bool written = false;
    LinkError failure;
    {
        // The exchange lives in this inner block so that the port is released before the next
        // attempt opens it again; without the block, this attempt would still hold the port while
        // the retry runs.
        Exchange exchange(portName);
        const Exchange::Opened opened = exchange.open(OpenMode::WriteOnly);
        if (opened == Exchange::Opened::No) {
            linkConsoleLine(QStringLiteral("openError:") + command);
            failure = exchange.error();
            // A final failure skips the pause, since no attempt follows it.
            if (!failure.isFinal())
                co_await waitMs(OpenRetryWaitMs);
        } else if (opened == Exchange::Opened::Error) {
            failure = exchange.error();
            printSerialError(failure);
        } else if (failure = co_await exchange.writeAll(stringToUint8List(command)); !failure.ok()) {
            printSerialError(failure);
        } else {
            // The port stays open during this wait, as the exchange ends only with the block.
            co_await waitMs(waitAfterMs);
            written = true;
        }
    } // the port is closed here on every path
    if (written)
        co_return true;
    // A missing or refused port does not come back by asking again.
    if (attempt >= LastAttempt || failure.isFinal())
        co_return false;
    const bool retried = co_await writeCheckAttempt(attempt + 1, portName, command, waitAfterMs);
    // Runs once per level as the calls return, whether the retry worked or not: success on attempt
    // 2 after starting at 0 adds 2 x 200 = 400 ms.
    co_await waitMs(AfterRetryWaitMs);
    co_return retried;
}

// Works like writeCheckAttempt, but opens and configures in two steps with a pause between them,
// and adds no wait after a retry.
QCoro::Task<bool> prepareAttempt(int attempt, QString portName)
{
    bool written = false;
    LinkError failure;
    {
        Exchange exchange(portName);
        exchange.close();
        // Comes before each attempt, not only the first. Five attempts that all fail to open, none
        // of them finally, wait 5 x (1000 + 100 + 500) = 8000 ms.
        co_await waitMs(PrepareClosedWaitMs);
        const Exchange::Opened opened = exchange.openOnly(OpenMode::WriteOnly);
        co_await waitMs(PrepareOpenedWaitMs);
        if (opened != Exchange::Opened::Yes || !exchange.isOpen()) {
            linkConsoleLine(QStringLiteral("openErrorPrepare"));
            failure = exchange.error();
            if (!failure.isFinal())
                co_await waitMs(OpenRetryWaitMs);
        } else if (failure = exchange.configure(); !failure.ok()) {
            printSerialError(failure);
        } else if (failure = co_await exchange.writeAll(QByteArray(PrepareCommand)); !failure.ok()) {
            printSerialError(failure);
        } else {
            co_await waitMs(PrepareWrittenWaitMs);
            written = true;
        }
    }
    if (written)
        co_return true;
    if (attempt >= LastAttempt || failure.isFinal())
        co_return false;
    co_return co_await prepareAttempt(attempt + 1, portName);
}

// Opens the port, keeps it open for the settling time and writes no command of its own.
QCoro::Task<void> settleBoard(QString portName)
{
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    Exchange exchange(portName);
    if (!exchange.openReporting(OpenMode::ReadWrite, QStringLiteral("Error: ")))
        co_return;
    co_await waitMs(BoardSettleWaitMs);
}

} // namespace

QCoro::Task<bool> SerialWrite(QString portName, QString command)
{
    // The turn is declared before the exchange, so it is destroyed after it: the port is closed
    // before the queue can pass to the next caller. Keep this order.
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    Exchange exchange(portName);
    if (!co_await exchange.openAndWrite(OpenMode::ReadWrite, stringToUint8List(command), SerialErrorPrefix))
        co_return false;
    co_await waitMs(PlainWriteWaitMs);
    co_return true;
}

QCoro::Task<bool> SerialWriteCheck(int attempt, QString portName, QString command, int waitMs)
{
    // Inside this function the parameter `waitMs` hides the delay function of the same name, so
    // the waiting is left to writeCheckAttempt.
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    // The clamp keeps odd start values usable: -2 starts at 0 with all five tries, 9 becomes 4 and
    // gets a single one.
    co_return co_await writeCheckAttempt(std::clamp(attempt, 0, LastAttempt), portName, command, waitMs);
}

QCoro::Task<bool> SerialWritePrepare(int attempt, QString portName)
{
    const PortQueue::Turn turn = co_await PortQueue::take(portName);
    co_return co_await prepareAttempt(std::clamp(attempt, 0, LastAttempt), portName);
}

// A plain function, as the reads are: the handle never becomes a coroutine argument.
QCoro::Task<void> TempForUno4(PortHandle port)
{
    // The name is copied into settleBoard's own parameter, so the task does not depend on the
    // handle staying alive.
    return settleBoard(port.name);
}

// Keeps the low 8 bits of each UTF-16 unit, one byte per unit: "é" (U+00E9) becomes 0xE9, while
// "€" (U+20AC) is cut to 0xAC. Text within Latin-1 comes back unchanged through uint8ListToString.
QByteArray stringToUint8List(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xff));
    return bytes;
}

// Latin-1 gives each byte exactly one character, so the conversion cannot fail and chunks may be
// cut anywhere.
QString uint8ListToString(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace qv
