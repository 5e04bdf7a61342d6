// Wall time of each link operation against the device simulator, beside the sum of the waits
// the exchange prescribes (the floor), and a single-value request beside the same exchange done
// with bare system calls. Run by hand: build/bin/link_bench [--scale N]
#include "BenchSimulator.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace qv;
using namespace qv::bench;

namespace {

// Times a table of link operations one after the other and prints a row for each, then splits up
// the stick samples and sets the link against bare system calls. Everything runs as one coroutine
// on the event loop against a single simulator, which has to stay up until the last comparison.
// The stick row fills two global lists that are printed after the table, so it has to run before
// that. Failed runs are still timed and only noted in the output; the exit status is 1 only when
// the simulator does not start.
struct Operation
{
    const char *name;
    int floorMs; // prescribed waits of one run
    int runs;
    std::function<QCoro::Task<bool>()> run; // false: the exchange failed
};

// Takes the list by value, so sorting leaves the caller's order alone. p runs from 0 to 1, and the
// list must not be empty.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Picks the nearest measured value without interpolating: for 20 values the median is index 10
    // (0.5 * 19 + 0.5) and p95 index 18; for 4 values p95 is the largest.
    const qsizetype index = std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.isEmpty() ? 0 : sum / double(values.size());
}

// The least a single-value request can cost: open, raw mode, flush, write, wait for the first
// bytes of the answer, read them, close. Blocks; fine for a benchmark.
bool bareRequest(const QByteArray &path, const QByteArray &command)
{
    // O_NOCTTY keeps the port from becoming this process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier signal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Raw mode turns off echo and line editing. The flush discards unread input, so that leftovers
    // of an earlier exchange do not pass for this answer.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIFLUSH);
    bool answered = false;
    // A short write counts as no answer. One successful read is enough, so the time ends with the
    // first bytes, not with the complete answer; silence costs the full second.
    if (::write(fd, command.constData(), size_t(command.size())) == command.size()) {
        pollfd pfd{fd, POLLIN, 0};
        char buffer[256];
        answered = ::poll(&pfd, 1, 1000) > 0 && ::read(fd, buffer, sizeof buffer) > 0;
    }
    ::close(fd);
    return answered;
}

// A single-value request through the link and the same exchange done bare, one after the other,
// so both see the same load.
QCoro::Task<void> compareSingleValue(QString port, int runs)
{
    const PortHandle handle{port};
    // Converted once, outside the timed part.
    const QByteArray path = port.toLocal8Bit();
    QList<double> linked;
    QList<double> bare;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!bareRequest(path, QByteArrayLiteral("version;")))
            ++failures;
        bare << double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        if (co_await paramUpdate(handle, QStringLiteral("version;")) == NoAnswer)
            ++failures;
        linked << double(clock.nsecsElapsed()) / 1e6;
    }
    // The difference is between the means, and the goal is only printed, not checked. Needs at
    // least one pair, as the medians are taken from these lists.
    std::printf("\nsingle value (\"version;\"), %d pairs: link mean %.2f ms (median %.2f), bare mean %.2f ms (median %.2f), "
                "difference %.2f ms (goal <= 1.5)%s\n",
                runs, mean(linked), percentile(linked, 0.5), mean(bare), percentile(bare, 0.5), mean(linked) - mean(bare),
                failures ? qPrintable(QStringLiteral("  (%1 failed)").arg(failures)) : "");
    std::fflush(stdout);
}

// Where the stick samples' time goes: the readings and the waits, each sample apart.
QList<double> g_stickReadingMs;
// Both lists grow over all runs of stickSamples: 10 runs of 20 samples leave 200 entries in each.
QList<double> g_stickWaitMs;

// The stick calibration's pattern: a reading, then its prescribed 10 ms, twenty times.
QCoro::Task<bool> stickSamples(PortHandle handle)
{
    bool all = true;
    QElapsedTimer clock;
    for (int i = 0; i < 20; ++i) {
        const QString request = i % 2 ? QStringLiteral("ySTK;") : QStringLiteral("xSTK;");
        clock.start();
        // The await stands left of &&, so the request is sent even after an earlier one failed;
        // the other way round, the remaining readings would be skipped.
        all = co_await paramUpdate(handle, request) != NoAnswer && all;
        g_stickReadingMs << double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        co_await waitMs(10);
        g_stickWaitMs << double(clock.nsecsElapsed()) / 1e6;
    }
    co_return all;
}

QCoro::Task<int> runBench(int runScale)
{
    // Declared before the process, so the folder holding the port file is removed only after the
    // process object is gone.
    QTemporaryDir dir;
    QProcess sim;
    const QString port = startSimulator(sim, dir);
    if (port.isEmpty()) {
        std::fprintf(stderr, "link_bench: could not start the simulator (%s)\n", qPrintable(simulatorPath()));
        co_return 1;
    }
    const PortHandle handle{port};
    // The coroutine lambdas reach their captures through the closure, so this list has to outlive
    // every awaited run. A floor of 0 means that no wait is prescribed.
    const QList<Operation> operations = {
        {"SerialWrite", 100, 20, [port]() { return SerialWrite(port, QStringLiteral("complete;")); }},
        {"SerialWriteCheck (1 ms)", 1, 50, [port]() { return SerialWriteCheck(0, port, QStringLiteral("240097;"), 1); }},
        {"SerialWriteCheck (5 ms)", 5, 50, [port]() { return SerialWriteCheck(0, port, QStringLiteral("142003;")); }},
        {"paramUpdate", 0, 50, [handle]() -> QCoro::Task<bool> { co_return co_await paramUpdate(handle, QStringLiteral("version;")) != NoAnswer; }},
        {"paramUpdateStr", 0, 50, [handle]() -> QCoro::Task<bool> { co_return !(co_await paramUpdateStr(handle)).isEmpty(); }},
        // A channel read's single values: requests without ";", which the device ends after 20 ms
        // of quiet, asked one after the other.
        {"version, keyboard (no ;)", 40, 25, [handle]() -> QCoro::Task<bool> {
             // Kept in a local so that the second request goes out whatever the first returned;
             // the floor of 40 is two times 20 ms.
             const bool version = co_await paramUpdate(handle, QStringLiteral("version")) != NoAnswer;
             co_return co_await paramUpdate(handle, QStringLiteral("keyboard")) != NoAnswer && version;
         }},
        {"20 waits of 10 ms alone", 200, 10, []() -> QCoro::Task<bool> {
             // The same waits as in the stick samples without the readings, which shows what the
             // timer alone adds.
             for (int i = 0; i < 20; ++i)
                 co_await waitMs(10);
             co_return true;
         }},
        {"20 stick samples", 200, 10, [handle]() { return stickSamples(handle); }},
        {"TempForUno4", 500, 10, [handle]() -> QCoro::Task<bool> { co_await TempForUno4(handle); co_return true; }},
        {"SerialWritePrepare", 1300, 4, [port]() { return SerialWritePrepare(0, port); }},
        {"deviceDataFetch", 3100, 4, [handle]() -> QCoro::Task<bool> {
             bool any = false;
             // The callback may refer to the local flag because the fetch is awaited before the
             // flag goes out of scope.
             co_await deviceDataFetch(handle, QStringLiteral("read100;"), [&any](const QString &) { any = true; });
             co_return any;
         }},
    };

    std::printf("%-24s %5s %10s %10s %10s %9s %9s\n", "operation", "runs", "mean ms", "median ms", "p95 ms", "floor ms", "ratio");
    for (const Operation &operation : operations) {
        QList<double> times;
        int failures = 0;
        // At least one run, since percentile() needs a value.
        const int runs = std::max(1, operation.runs * runScale);
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!co_await operation.run())
                ++failures;
            times << double(clock.nsecsElapsed()) / 1e6;
        }
        const double average = mean(times);
        // A mean of 510 ms over a floor of 500 gives 1.02; without a floor there is nothing to
        // divide by.
        const QString ratio = operation.floorMs > 0 ? QString::number(average / operation.floorMs, 'f', 2) : QStringLiteral("-");
        std::printf("%-24s %5d %10.1f %10.1f %10.1f %9d %9s%s\n", operation.name, runs, average, percentile(times, 0.5),
                    percentile(times, 0.95), operation.floorMs, qPrintable(ratio),
                    failures ? qPrintable(QStringLiteral("  (%1 failed)").arg(failures)) : "");
        // Shows each row as soon as it is done, also when the output goes to a pipe or file.
        std::fflush(stdout);
    }
    std::printf("\nstick samples, each of %d: reading mean %.2f ms (median %.2f, p95 %.2f), wait mean %.2f ms (median %.2f)\n",
                int(g_stickReadingMs.size()), mean(g_stickReadingMs), percentile(g_stickReadingMs, 0.5),
                percentile(g_stickReadingMs, 0.95), mean(g_stickWaitMs), percentile(g_stickWaitMs, 0.5));
    co_await compareSingleValue(port, 100 * runScale);
    sim.terminate();
    sim.waitForFinished(5000);
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runScale = 1;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--scale"));
    // A missing value leaves the scale at 1, and text that is no number, zero or a negative number
    // is raised to 1.
    if (at >= 0 && at + 1 < args.size())
        runScale = std::max(1, args.at(at + 1).toInt());
    QCoro::Task<void> task;
    // Starts the bench from inside the running event loop: exit() has no effect before exec(), and
    // a simulator that fails to start ends the bench without ever suspending.
    QTimer::singleShot(0, &app, [&] {
        // The scale is passed as a parameter, which the coroutine keeps in its own frame; a
        // capture would die with this temporary lambda.
        task = [](int scale) -> QCoro::Task<void> { QCoreApplication::exit(co_await runBench(scale)); }(runScale);
    });
    return app.exec();
}
