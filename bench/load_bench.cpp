// Preset loads and channel reads against the device simulator, in real time.
//
// Loads (Kiro and Ravo): a preset that differs from the device in 3 keys, one that differs in
// every key and every parameter, and the whole write of every cell (the floor the others are
// measured against), each on a fresh simulated device whose channel was read first, timed from
// the start of the load to its end (its read-back included).
// Reads (every model): one channel read, beside the sum of the waits it prescribes.
// Run by hand: build/bin/load_bench [--runs N]
#include "BenchSimulator.h"
#include "catalog/ModelCatalog.h"
#include "catalog/ParamDescription.h"
#include "device/ChannelReader.h"
#include "platform/Delay.h"
#include "settings/AssignmentText.h"
#include "settings/PresetFile.h"
#include "settings/SettingsModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace qv;
using namespace qv::bench;

namespace {

// Real waits, with the sum of what was asked for: a read's prescribed waits.
class CountingDelaySource : public DelaySource
{
public:
    QCoro::Task<void> wait(int ms) override
    {
        totalMs += ms;
        co_await realWaitMs(ms);
    }
    qint64 totalMs = 0;
};

enum class LoadCase { ThreeKeys, Everything, WholeWrite };

// A label of the shown layout other than `current`.
QString otherLabel(const SettingsModel &settings, const QString &current, int seed)
{
    const QStringList candidates{QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("F7"), QStringLiteral("F8")};
    for (int i = 0; i < candidates.size(); ++i) {
        const QString &label = candidates.at((seed + i) % candidates.size());
        if (label != current && settings.layoutLabels().contains(label))
            return label;
    }
    return current;
}

// The preset of the device's read channel with the case's changes.
QString presetFor(const SettingsModel &settings, LoadCase which)
{
    const ModelDescription &model = settings.model();
    QList<QPair<QString, QString>> keyLines;
    const int slotCount = model.slotCount();
    const QList<int> threeKeys{0, slotCount / 2, slotCount - 1};
    for (int slot = 0; slot < slotCount; ++slot) {
        const QString &name = model.functions.at(slot);
        QString assignment = settings.keyAssignment(name).assignment;
        if (which != LoadCase::ThreeKeys || threeKeys.contains(slot)) {
            const QString label = otherLabel(settings, AssignmentText::split(assignment).label, slot);
            assignment = model.hasModifierCells(slot) ? QStringLiteral("R-Alt + L-Shift + ") + label : label;
        }
        keyLines.append({name, assignment});
    }
    QList<QPair<QString, int>> paramLines;
    for (const QString &key : model.presetOrder) {
        int value = settings.param(key);
        const ParamDescription *param = model.parameter(key);
        if (which != LoadCase::ThreeKeys && param) {
            for (int candidate = 1; candidate < 128; ++candidate) {
                if (candidate != value && param->acceptsStored(candidate) && !param->isNotSet(candidate)) {
                    value = candidate;
                    break;
                }
            }
        }
        paramLines.append({key, value});
    }
    return PresetFile::compose(model.id, keyLines, paramLines);
}

// One load on a fresh device; its wall time and the waits it prescribed in ms, or -1 when it
// failed.
QCoro::Task<QPair<double, double>> timeLoad(QString modelId, LoadCase which)
{
    QTemporaryDir dir;
    QProcess sim;
    const QString port = startSimulator(sim, dir, modelId);
    if (port.isEmpty())
        co_return QPair<double, double>{-1.0, -1.0};
    const ModelDescription &model = *ModelCatalog::find(modelId);
    double elapsed = -1;
    CountingDelaySource delays;
    {
        SettingsModel settings(model, port);
        if (co_await settings.changeChannel(model.channels.first())) {
            settings.setOnlyDifferences(which != LoadCase::WholeWrite);
            const PresetFile file = PresetFile::parse(presetFor(settings, which));
            setDelaySource(&delays);
            QElapsedTimer clock;
            clock.start();
            const bool loaded = co_await settings.loadPreset(file);
            setDelaySource(nullptr);
            if (loaded)
                elapsed = double(clock.nsecsElapsed()) / 1e6;
            else
                std::fprintf(stderr, "%s: %s\n", qPrintable(modelId), qPrintable(settings.message()));
        }
    }
    stopSimulator(sim);
    co_return QPair<double, double>{elapsed, double(delays.totalMs)};
}

// One channel read; wall time and prescribed waits in ms, or -1 when it failed.
QCoro::Task<QPair<double, double>> timeRead(QString modelId)
{
    QTemporaryDir dir;
    QProcess sim;
    const QString port = startSimulator(sim, dir, modelId);
    QPair<double, double> result{-1, -1};
    if (port.isEmpty())
        co_return result;
    const ModelDescription &model = *ModelCatalog::find(modelId);
    {
        CountingDelaySource delays;
        setDelaySource(&delays);
        ChannelReader reader(model, port);
        QElapsedTimer clock;
        clock.start();
        const ChannelReadResult read = co_await reader.changeChannel(model.channels.first());
        if (read.ok())
            result = {double(clock.nsecsElapsed()) / 1e6, double(delays.totalMs)};
        setDelaySource(nullptr);
    }
    stopSimulator(sim);
    co_return result;
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.isEmpty() ? 0 : sum / double(values.size());
}

QCoro::Task<int> runAll(int runs)
{
    int failures = 0;
    std::printf("| model | load | runs | mean ms | share of the whole write | prescribed waits ms |\n|---|---|---|---|---|---|\n");
    const QStringList loadModels{QStringLiteral("qv-kiro"), QStringLiteral("qv-ravo")};
    for (const QString &model : loadModels) {
        QList<double> times[3];
        QList<double> waits[3];
        const LoadCase cases[3] = {LoadCase::WholeWrite, LoadCase::ThreeKeys, LoadCase::Everything};
        // Interleaved, so every case sees the same load of the machine.
        for (int run = 0; run < runs; ++run) {
            for (int c = 0; c < 3; ++c) {
                const QPair<double, double> load = co_await timeLoad(model, cases[c]);
                if (load.first < 0) {
                    ++failures;
                } else {
                    times[c] << load.first;
                    waits[c] << load.second;
                }
            }
        }
        const char *names[3] = {"whole write (floor)", "3 keys differ", "every key and parameter differ"};
        const double floor = mean(times[0]);
        for (int c = 0; c < 3; ++c) {
            std::printf("| %s | %s | %d | %.0f | %.0f %% | %.0f |\n", qPrintable(model), names[c], int(times[c].size()),
                        mean(times[c]), floor > 0 ? 100.0 * mean(times[c]) / floor : 0.0, mean(waits[c]));
        }
    }
    std::printf("\n| model | channel read mean ms | prescribed waits ms | share |\n|---|---|---|---|\n");
    const QStringList readModels{QStringLiteral("qv-tarn"), QStringLiteral("qv-vell"), QStringLiteral("qv-kiro"),
                                 QStringLiteral("qv-morv"), QStringLiteral("qv-ravo")};
    for (const QString &model : readModels) {
        QList<double> wall;
        QList<double> prescribed;
        for (int run = 0; run < runs; ++run) {
            const QPair<double, double> read = co_await timeRead(model);
            if (read.first < 0) {
                ++failures;
                continue;
            }
            wall << read.first;
            prescribed << read.second;
        }
        std::printf("| %s | %.0f | %.0f | %.0f %% |\n", qPrintable(model), mean(wall), mean(prescribed),
                    mean(prescribed) > 0 ? 100.0 * mean(wall) / mean(prescribed) : 0.0);
    }
    std::fflush(stdout);
    co_return failures;
}

QCoro::Task<void> runAndQuit(int runs, int *failures)
{
    *failures = co_await runAll(runs);
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());
    int failures = 0;
    // Starts at once and runs on the event loop until it quits it.
    const QCoro::Task<void> task = runAndQuit(runs, &failures);
    app.exec();
    if (failures > 0)
        std::fprintf(stderr, "load_bench: %d runs failed\n", failures);
    return failures > 0 ? 1 : 0;
}
