// qvtool watch: one line per port event, for scripts that act when a keypad is plugged in.
#include "CliCommand.h"
#include "CliJson.h"

#include "device/DeviceIdentification.h"
#include "link/PortWatcher.h"
#include "platform/EventWait.h"

#include <QJsonObject>

#include <cmath>
#include <memory>

namespace qv::cli {

namespace {

const QString WatchSynopsis = QStringLiteral("watch [--json] [--once] [--timeout S]");

// Writes one event as a JSON object or as space-separated words. Only an "identified" event passes
// an identity, which adds model, version and variant after the port; the others leave the pointer
// null.
void printEvent(bool json, const QString &event, const QString &port, const DeviceIdentity *identity = nullptr)
{
    if (json) {
        QJsonObject object;
        object.insert(QStringLiteral("event"), event);
        object.insert(QStringLiteral("port"), port);
        if (identity) {
            object.insert(QStringLiteral("model"), identity->modelId);
            // toInt() gives 0 when the version text isn't a plain number, while the text form
            // below prints the string as it is.
            object.insert(QStringLiteral("firmwareVersion"), identity->version.toInt());
            object.insert(QStringLiteral("variant"), identity->variant);
        }
        printJson(object);
        return;
    }
    QString line = event + u' ' + printable(port);
    if (identity)
        line += u' ' + printable(identity->modelId) + u' ' + identity->version + u' ' + printable(identity->variant);
    printOut(line);
}

// Identifies a newly added candidate as the home screen's card does, without the web check
// (a script that waits for a plug-in wants the device's answers, not the vendor's server).
QCoro::Task<void> identifyAdded(QString port, bool json, std::shared_ptr<bool> running)
{
    IdentificationOptions options;
    options.fetchText = [](QString) -> QCoro::Task<QString> { co_return QString(); };
    options.downloadFirmware = [](QString, int) -> QCoro::Task<QString> { co_return QString(); };
    DeviceIdentification identification(port, options);
    const IdentificationOutcome outcome = co_await identification.deviceConfirm();
    // The watch may have ended while the device was answering. The flag is shared, so it can still
    // be read after runWatch's own frame is gone, and a late result prints nothing.
    if (!*running || outcome != IdentificationOutcome::Identified)
        co_return;
    const DeviceIdentity identity = identification.identity();
    printEvent(json, QStringLiteral("identified"), port, &identity);
}

QCoro::Task<int> runWatch(CliArgs args)
{
    if (!args.positional.isEmpty()) {
        printError(QStringLiteral("qvtool watch: takes no arguments; usage: qvtool ") + WatchSynopsis);
        co_return ExitUsage;
    }
    const bool json = args.isSet(QStringLiteral("json"));
    const bool once = args.isSet(QStringLiteral("once"));
    int limitMs = -1;
    if (args.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        const double seconds = args.value(QStringLiteral("timeout")).toDouble(&ok);
        // NaN would slip past both comparisons, hence the separate isfinite test. The one-day
        // ceiling keeps the result at 86,400,000 ms or below, which fits an int.
        if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 24 * 3600) {
            printError(QStringLiteral("qvtool watch: --timeout takes a number of seconds above 0"));
            co_return ExitUsage;
        }
        // Rounded up so that a tiny limit doesn't become zero: 0.0004 s gives 1 ms, 1.5 s gives
        // 1500.
        limitMs = int(std::ceil(seconds * 1000));
    }

    PortWatcher watcher;
    EventWait wait(limitMs);
    // From here on every change is seen: scripts (and the tests) may wait for this line.
    if (args.isSet(QStringLiteral("verbose")))
        printError(watcher.followsSystemEvents() ? QStringLiteral("qvtool watch: following the system's device events")
                                                 : QStringLiteral("qvtool watch: listing the ports once a second"));
    auto running = std::make_shared<bool>(true);
    // wait is the context object, so the connection ends with it. The locals captured by reference
    // live in this coroutine's frame, which persists while it is suspended.
    QObject::connect(&watcher, &PortWatcher::portAdded, &wait, [&](const PortInfo &port) {
        // After the first --once event more signals can arrive before the coroutine resumes; the
        // cleared flag drops them, so just one line is printed.
        if (!*running)
            return;
        printEvent(json, QStringLiteral("added"), port.name);
        if (once) {
            *running = false;
            wait.wake();
        } else if (port.candidate) {
            // Dropping the task doesn't cancel it: a QCoro coroutine runs on by itself. Signals
            // are still handled meanwhile, so the "identified" line can follow events of other
            // ports.
            [[maybe_unused]] auto identify = identifyAdded(port.name, json, running);
        }
    });
    QObject::connect(&watcher, &PortWatcher::portRemoved, &wait, [&](const PortInfo &port) {
        if (!*running)
            return;
        printEvent(json, QStringLiteral("removed"), port.name);
        if (once) {
            *running = false;
            wait.wake();
        }
    });
    // Without --once only the time limit (or an interrupt) ends the watch.
    const bool woken = co_await wait.ended();
    *running = false;
    // Running out of time is a failure only with --once, which waits for an event; a plain watch
    // with --timeout ends with ExitOk.
    if (once && !woken) {
        printError(QStringLiteral("qvtool watch: no port was added or removed within the time limit"));
        co_return ExitDeviceFailed;
    }
    co_return ExitOk;
}

} // namespace

void registerWatchCommands(CommandTable &table)
{
    table.append(CliCommand{QStringLiteral("watch"), WatchSynopsis,
                            {QStringLiteral("json"), QStringLiteral("once"), QStringLiteral("timeout=")}, runWatch});
}

} // namespace qv::cli
