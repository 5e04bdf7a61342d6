// The longest gap between event-loop turns while the real screens run long device work against
// the simulator: a channel read, a Ravo preset load, All Key Clear, a macro write and a firmware
// update with the stand-in tools. A 1 ms precise timer is the watchdog; the floor is the same
// watchdog on the idle event loop, before and after, in the same run. Goal: 16 ms (one frame).
//
//     cmake --build build --target stall_bench
//     QT_QPA_PLATFORM=offscreen build/bin/stall_bench      # --trace: name the events that took long
#include "LocalVendorServer.h"
#include "StandInUpdater.h"

#include "common/BaseFrame.h"
#include "common/ChevronComboBox.h"
#include "common/DropdownItem.h"
#include "common/GeneralDialog.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TextEditingDialog.h"
#include "device/DeviceSetting.h"
#include "device/FirmwareDownload.h"
#include "device/ModelSettingsScreen.h"
#include "firmware/FirmUpdate.h"
#include "firmware/UpdaterTools.h"
#include "macro/MacroEditor.h"
#include "settings/SettingsModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <time.h>

using namespace qv;

namespace {

constexpr double GoalMs = 16.0;
constexpr int IdleMs = 8000;
constexpr int StepTimeoutMs = 120000;

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Fires every millisecond and keeps the wall-clock gaps between firings, and for the longest
// gap the CPU time this thread spent in it: a gap with little CPU is the machine's other load
// (or a blocking call, which the --trace names), not work of the tool's.
class Watchdog : public QObject
{
public:
    Watchdog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const double cpu = threadCpuMs();
            const double gap = double(now - m_last) / 1e6;
            if (m_gaps.empty() || gap > maxGap())
                m_longestGapCpuMs = cpu - m_lastCpu;
            m_gaps.push_back(gap);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void start()
    {
        m_gaps.clear();
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuMs();
        m_longestGapCpuMs = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double maxGap() const { return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end()); }
    // The gap that 99.9 % of the turns stay under.
    double p999() const
    {
        if (m_gaps.empty())
            return 0;
        std::vector<double> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.999)));
    }
    int over(double ms) const { return int(std::count_if(m_gaps.begin(), m_gaps.end(), [ms](double g) { return g > ms; })); }
    size_t turns() const { return m_gaps.size(); }
    double longestGapCpuMs() const { return m_longestGapCpuMs; }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_lastCpu = 0;
    double m_longestGapCpuMs = 0;
    std::vector<double> m_gaps;
};

// Turns the event loop (never sleeping, unlike QTest::qWaitFor) until `done` holds.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = StepTimeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    const QDeadlineTimer deadline(timeoutMs);
    bool reached = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            reached = true;
            loop.quit();
        } else if (deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return reached;
}

void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

QString binary(const char *envName, const char *name)
{
    const QString fromEnv = qEnvironmentVariable(envName);
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name)) : fromEnv;
}

// One simulated device for the length of a step.
class Sim
{
public:
    explicit Sim(const QString &model)
    {
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_process.start(binary("QV_SIM_BINARY", "qv-device-sim"),
                        {QStringLiteral("--model"), model, QStringLiteral("--port-file"), portFile});
        const QDeadlineTimer deadline(20000);
        while (m_port.isEmpty() && !deadline.hasExpired()) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly))
                m_port = QString::fromLocal8Bit(file.readAll()).trimmed();
            else
                QThread::msleep(10);
        }
    }
    ~Sim()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_port;
};

// Times every outermost event delivery in thread CPU time, which the machine's other load does
// not inflate: the longest one is what the tool itself spends in one turn. With --trace, each
// delivery over TraceCpuMs (or TraceWallMs of wall time) is named on standard error, to find what a long gap was made of.
constexpr double TraceCpuMs = 4.0;
constexpr double TraceWallMs = 25.0;

class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool trace = false;
    double longestCpuMs = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        const double startCpu = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        const int type = event->type();
        const char *className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const double cpu = threadCpuMs() - startCpu;
        longestCpuMs = std::max(longestCpuMs, cpu);
        if (trace && (cpu > TraceCpuMs || double(wall.nsecsElapsed()) / 1e6 > TraceWallMs))
            std::fprintf(stderr, "  %.1f ms CPU (%.1f ms wall): event type %d to %s \"%s\"\n", cpu,
                         double(wall.nsecsElapsed()) / 1e6, type, className, qPrintable(name));
        return result;
    }

private:
    int m_depth = 0;
};

TimingApplication *timing()
{
    return static_cast<TimingApplication *>(QCoreApplication::instance());
}

struct Row
{
    QString name;
    bool ok = false;
    double durationMs = 0;
    size_t turns = 0;
    double maxGapMs = 0;
    double maxGapCpuMs = 0;
    double p999Ms = 0;
    int over16 = 0;
    double longestEventCpuMs = 0;
};

Row measure(const QString &name, Watchdog &watchdog, const std::function<bool()> &body)
{
    Row row;
    row.name = name;
    std::fprintf(stderr, "%s\n", qPrintable(name));
    timing()->longestCpuMs = 0;
    watchdog.start();
    row.ok = body();
    watchdog.stop();
    row.durationMs = watchdog.elapsedMs();
    row.turns = watchdog.turns();
    row.maxGapMs = watchdog.maxGap();
    row.maxGapCpuMs = watchdog.longestGapCpuMs();
    row.p999Ms = watchdog.p999();
    row.over16 = watchdog.over(GoalMs);
    row.longestEventCpuMs = timing()->longestCpuMs;
    return row;
}

// A settings screen in a window, as the home screen opens it, once its first read is done.
struct SettingsWindow
{
    SettingsWindow(const QString &modelId, const QString &port)
    {
        stack.resize(1400, 980);
        stack.addWidget(new BaseFrame(QStringLiteral("home"), new QWidget));
        frame = new DeviceSetting(modelId, QStringLiteral("std"), port);
        stack.open(frame);
        stack.show();
        screen = frame->findChild<ModelSettingsScreen *>();
    }
    bool idle() const { return screen && !screen->settings()->busy(); }
    bool firstRead() const
    {
        return waitUntil([this] { return screen->settings()->message() == QStringLiteral("Key contents have been updated."); })
               && waitUntil([this] { return idle(); });
    }

    ScreenStack stack;
    QPointer<DeviceSetting> frame;
    QPointer<ModelSettingsScreen> screen;
};

bool channelRead(Watchdog &watchdog, Row &row)
{
    Sim sim(QStringLiteral("qv-kiro"));
    SettingsWindow window(QStringLiteral("qv-kiro"), sim.port());
    if (!window.firstRead())
        return false;
    DropdownItem *channel = window.screen->findChild<DropdownItem *>(QStringLiteral("dropdown_channel"));
    if (!channel)
        return false;
    row = measure(QStringLiteral("channel read (Kiro, A to B)"), watchdog, [&] {
        Q_EMIT channel->comboBox()->activated(channel->comboBox()->findText(QStringLiteral("B")));
        return waitUntil([&] { return window.screen->settings()->busy(); }, 5000) && waitUntil([&] { return window.idle(); });
    });
    return true;
}

bool ravoPresetLoad(Watchdog &watchdog, Row &row)
{
    Sim sim(QStringLiteral("qv-ravo"));
    // A whole channel saved from the device, then loaded back through the screen.
    QProcess save;
    save.start(binary("QV_QVTOOL_BINARY", "qvtool"), {QStringLiteral("preset"), QStringLiteral("save-as"), QStringLiteral("--port"),
                                                      sim.port(), QStringLiteral("--model"), QStringLiteral("qv-ravo"),
                                                      QStringLiteral("--channel"), QStringLiteral("1"), QStringLiteral("whole")});
    if (!save.waitForFinished(60000) || save.exitCode() != 0)
        return false;
    SettingsWindow window(QStringLiteral("qv-ravo"), sim.port());
    if (!window.firstRead())
        return false;
    auto *list = window.screen->findChild<QListWidget *>(QStringLiteral("presetList"));
    if (!list || !waitUntil([&] { return list->count() > 0; }, 10000))
        return false;
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    row = measure(QStringLiteral("Ravo preset load"), watchdog, [&] {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // The question of what would change comes first: Load.
        GeneralDialog *question = nullptr;
        if (!waitUntil([&] { return (question = window.screen->window()->findChild<GeneralDialog *>()) && question->isVisible(); }, 5000))
            return false;
        question->okButton()->click();
        return waitUntil([&] { return window.screen->settings()->busy(); }, 5000) && waitUntil([&] { return window.idle(); })
               && window.screen->settings()->message().startsWith(QStringLiteral("Preset file loaded."));
    });
    return true;
}

bool allKeyClear(Watchdog &watchdog, Row &row)
{
    Sim sim(QStringLiteral("qv-kiro"));
    SettingsWindow window(QStringLiteral("qv-kiro"), sim.port());
    if (!window.firstRead())
        return false;
    auto *clear = window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"));
    if (!clear)
        return false;
    clear->click();
    QPushButton *ok = nullptr;
    if (!waitUntil([&] { return (ok = window.stack.findChild<QPushButton *>(QStringLiteral("okButton"))) && ok->isVisible(); }, 10000))
        return false;
    row = measure(QStringLiteral("All Key Clear (Kiro)"), watchdog, [&] {
        ok->click();
        return waitUntil([&] { return window.screen->settings()->busy(); }, 5000) && waitUntil([&] { return window.idle(); });
    });
    return true;
}

bool macroWrite(Watchdog &watchdog, Row &row)
{
    Sim sim(QStringLiteral("qv-ravo"));
    ScreenStack stack;
    stack.resize(1320, 760);
    stack.addWidget(new BaseFrame(QStringLiteral("below"), new QWidget));
    QPointer<MacroEditor> screen = new MacroEditor(sim.port(), QStringLiteral("qv-ravo"));
    stack.open(screen);
    stack.show();
    // One command: "Wait sec" 2, through its dialog.
    auto *kinds = screen->findChild<QListWidget *>(QStringLiteral("kindList"));
    const QList<QListWidgetItem *> items = kinds ? kinds->findItems(QStringLiteral("Wait sec"), Qt::MatchExactly)
                                                 : QList<QListWidgetItem *>();
    if (items.isEmpty())
        return false;
    const QPoint at = kinds->visualItemRect(items.first()).center();
    QTest::mouseClick(kinds->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(kinds->viewport(), Qt::LeftButton, {}, at);
    TextEditingDialog *dialog = nullptr;
    if (!waitUntil([&] { return (dialog = stack.findChild<TextEditingDialog *>()) && dialog->isVisible(); }, 5000))
        return false;
    dialog->field()->setText(QStringLiteral("2"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    auto *commands = screen->findChild<QListWidget *>(QStringLiteral("commandList"));
    if (!waitUntil([&] { return commands && commands->count() == 1; }, 5000))
        return false;
    auto *overlay = screen->findChild<OverlayLoading *>();
    row = measure(QStringLiteral("macro write (Ravo slot 3)"), watchdog, [&] {
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("slot_3")), Qt::LeftButton);
        return waitUntil([&] { return overlay->isLoading(); }, 5000) && waitUntil([&] { return !overlay->isLoading(); });
    });
    return true;
}

bool firmwareUpdate(Watchdog &watchdog, Row &row)
{
    Sim sim(QStringLiteral("qv-kiro"));
    const QString image = firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex");
    QDir().mkpath(firmwareFolder(QStringLiteral("qv-kiro")));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(":00000001FF\n");
    file.close();

    ScreenStack stack;
    stack.resize(900, 760);
    stack.addWidget(new BaseFrame(QStringLiteral("home"), new QWidget));
    auto *screen = new FirmUpdate(sim.port(), QStringLiteral("qv-kiro"));
    screen->setBackupBeforeFlash(true);
    // A pseudo-terminal offers no boot loader: a second port "appears" after the touch.
    auto touched = std::make_shared<bool>(false);
    BootPortSeams seams;
    seams.listPorts = [touched, port = sim.port()] {
        return *touched ? QStringList{port, QStringLiteral("/dev/ttyACM9")} : QStringList{port};
    };
    seams.touch = [touched](QString) -> QCoro::Task<LinkError> {
        *touched = true;
        co_return LinkError::none();
    };
    screen->setBootPortSeams(seams);
    stack.open(screen);
    stack.show();
    if (!waitUntil([&] { return !screen->isDownloadingUpdater() && !screen->isBusy(); }, 60000))
        return false;
    auto *list = screen->findChild<QListWidget *>(QStringLiteral("firmwareList"));
    const QList<QListWidgetItem *> items = list ? list->findItems(QStringLiteral("QV-Kiro-v31.hex"), Qt::MatchExactly)
                                                : QList<QListWidgetItem *>();
    if (items.isEmpty())
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    row = measure(QStringLiteral("firmware update (backup, stand-in avrdude)"), watchdog, [&] {
        screen->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
        return waitUntil([&] { return screen->isBusy(); }, 5000) && waitUntil([&] { return !screen->isBusy(); })
               && screen->progressPercent() == 100;
    });
    return true;
}

// Met; over, but no further than the idle loop's own worst gap; or over while the tool itself
// was hardly running (the machine's other load: the thread got little CPU in that gap and no
// event took long); or over.
const char *verdict(const Row &row, double floorMs)
{
    if (row.maxGapMs <= GoalMs)
        return "met";
    if (row.maxGapMs <= floorMs)
        return "at floor";
    if (row.maxGapCpuMs <= GoalMs / 4 && row.longestEventCpuMs <= GoalMs / 2)
        return "over (load)";
    return "over";
}

void printRow(const Row &row, double floorMs)
{
    std::printf("| %s | %s | %.0f | %zu | %.1f | %.1f | %.1f | %d | %.1f | %.1f | %s |\n", qPrintable(row.name),
                row.ok ? "yes" : "NO", row.durationMs, row.turns, row.maxGapMs, row.maxGapCpuMs, row.p999Ms, row.over16,
                row.longestEventCpuMs, floorMs,
                verdict(row, floorMs));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tool's own files go to a scratch folder, and the update tools come from a local server.
    QTemporaryDir documents;
    qputenv("QV_DOCUMENTS_DIR", documents.path().toLocal8Bit());
    // The stand-in avrdude is measured, not one this machine may have installed.
    qputenv("QV_FLASH_TOOLS_PATH", QByteArray());
    TimingApplication app(argc, argv);
    app.trace = app.arguments().contains(QStringLiteral("--trace"));

    qv::test::LocalVendorServer server;
    if (!server.start()) {
        std::fprintf(stderr, "stall_bench: cannot start the local vendor server\n");
        return 1;
    }
    server.exportBaseUrl();
    server.setFile(QStringLiteral("/product/updater/updater.zip"), qv::test::standInUpdaterArchive());

    Watchdog watchdog;
    QList<Row> rows;
    const Row idleBefore = measure(QStringLiteral("idle event loop (before)"), watchdog, [] {
        pause(IdleMs);
        return true;
    });

    using Step = bool (*)(Watchdog &, Row &);
    const QList<std::pair<const char *, Step>> steps{{"channel read", channelRead},
                                                     {"preset load", ravoPresetLoad},
                                                     {"all key clear", allKeyClear},
                                                     {"macro write", macroWrite},
                                                     {"firmware update", firmwareUpdate}};
    for (const auto &[name, step] : steps) {
        Row row;
        row.name = QString::fromLatin1(name);
        if (!step(watchdog, row))
            std::fprintf(stderr, "stall_bench: %s could not be set up\n", name);
        rows.append(row);
        pause(200); // let the closed screens go
    }
    const Row idleAfter = measure(QStringLiteral("idle event loop (after)"), watchdog, [] {
        pause(IdleMs);
        return true;
    });
    const double floorMs = std::max(idleBefore.maxGapMs, idleAfter.maxGapMs);

    std::printf("| operation | done | ms | turns | longest gap ms | CPU in it ms | p99.9 gap ms | gaps > 16 ms | longest event CPU ms | floor ms | goal 16 ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    printRow(idleBefore, floorMs);
    for (const Row &row : rows)
        printRow(row, floorMs);
    printRow(idleAfter, floorMs);
    const bool allDone = std::all_of(rows.begin(), rows.end(), [](const Row &r) { return r.ok; });
    return allDone ? 0 : 1;
}
