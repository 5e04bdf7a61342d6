// Device faults × the operations the screens offer, on a Kiro: every cell ends within its
// operation's bound, the overlay is gone afterwards, the screen's last message says what
// happened (a failure's never the success text), the screen stays usable, and nothing failed
// shows as done.
//
// The cells run in lanes, several lanes at a time, before the rows are checked: a lane is one
// device and the screens on it. A fault the device keeps for good (garbage, a missing port, ...)
// serves one lane for its whole row, its operations one after another on one settings screen;
// a device that vanishes, and the slow faults, get a lane per cell.
//
// "No permission": root opens any device node whatever its mode, so as root that row runs with
// the file system user "nobody" (setfsuid, which holds for the whole GUI thread) on a port of
// mode 000, alone, after the others.
#include "DeviceFaults.h"
#include "LocalVendorServer.h"
#include "ScreenGrab.h"
#include "ScriptedPrompts.h"
#include "SettingsScreenWindow.h"
#include "SimDevice.h"
#include "StandInUpdater.h"

#include "common/BaseFrame.h"
#include "common/GeneralDialog.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "device/ChannelReader.h"
#include "device/FirmwareDownload.h"
#include "firmware/FirmUpdate.h"
#include "firmware/UpdaterTools.h"
#include "i18n/Translations.h"
#include "keyselection/KeySelection.h"
#include "macro/MacroEditor.h"
#include "macro/MacroEditorModel.h"
#include "macro/MacroStore.h"
#include "platform/Delay.h"
#include "platform/UserFiles.h"
#include "settings/MessageLine.h"
#include "settings/PresetStore.h"
#include "stick/StickAdjust.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <fcntl.h>
#include <optional>
#include <sys/fsuid.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

const QString Model = QStringLiteral("qv-kiro");
const QString ArchivePath = QStringLiteral("/product/updater/updater.zip");
const QString ImageName = QStringLiteral("QV-Kiro v31.hex");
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

const QList<Operation> &operations()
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

const QList<FaultRow> &faults()
{
    // Writes get no answer, so a device that answers nothing or only garbage takes a key, a
    // parameter and a macro as far as anyone can tell; whatever reads fails.
    //                                        read   key   param preset clear backup macro stick flash
    static const QList<FaultRow> list{
        {DeviceFault::None, "healthy", {true, true, true, true, true, true, true, true, true}, false},
        {DeviceFault::Silent, "silent", {false, true, true, false, false, false, true, false, false}, true},
        {DeviceFault::Garbage, "garbage", {false, true, true, false, false, false, true, false, false}, false},
        {DeviceFault::OneByteChunks, "one-byte chunks", {false, true, true, false, false, false, true, false, false}, false},
        {DeviceFault::Slow, "slow answers", {true, true, true, true, true, true, true, true, true}, true},
        {DeviceFault::GoneMidReply, "gone mid-reply", {false, false, false, false, false, false, true, false, false}, true},
        {DeviceFault::GoneMidWrite, "gone mid-write", {false, false, false, false, false, false, false, false, false}, true},
        {DeviceFault::NoPort, "no such port", {false, false, false, false, false, false, false, false, false}, false},
        {DeviceFault::NoPermission, "no permission", {false, false, false, false, false, false, false, false, false}, false},
    };
    return list;
}

bool hasCell(const FaultRow &row, const Operation &op)
{
    return row.fault != DeviceFault::GoneMidReply || op.vanishAfterBytes > 0;
}

QString cellKey(const FaultRow &row, const Operation &op)
{
    return row.name + QStringLiteral(" × ") + op.name;
}

QString grabName(const QString &key)
{
    return QStringLiteral("screen-fault-") + QString(key).replace(QStringLiteral(" × "), QStringLiteral("-")).replace(u' ', u'-');
}

// Waits, with the event loop turning, until `done()` holds; false after `timeoutMs`.
template<typename Condition>
QCoro::Task<bool> until(Condition done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            co_return false;
        co_await realWaitMs(20);
    }
    co_return true;
}

// Every message a screen's message lines showed, in order: the line clears itself 5 s after each
// message (and that clearing is never cancelled), so the line itself may already be empty.
struct MessageWatch
{
    void watch(QObject *root)
    {
        for (MessageLine *line : root->findChildren<MessageLine *>()) {
            QObject::connect(line, &MessageLine::changed, line, [this, line] {
                if (!line->text().isEmpty())
                    shown.append(line->text());
            });
        }
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
    QStringList shown;
};

// What one cell saw.
struct Outcome
{
    bool ended = false;
    qint64 elapsedMs = 0;
    bool done = false;      // what the screen shows as done
    QString message;        // the last message shown ("" when none)
    QString successMessage; // the operation's own success text ("" when it has none)
    bool overlayGone = false;
    bool usable = false;
    QString notes;          // anything else that went wrong
};

// The settings screen of one device with its prompts answered by the test.
struct SettingsScreen
{
    explicit SettingsScreen(const QString &port)
        : window(Model, QStringLiteral("std"), port)
    {
        window.settings()->setPrompts(&prompts);
        messages.watch(window.settings());
        QObject::connect(window.settings(), &SettingsModel::changed, window.settings(), [this] {
            if (window.settings()->busy())
                sawBusy = true;
        });
    }
    // The read the screen starts with has ended, whatever it found. The overlay goes at the
    // dump's first key line, while the rest of the dump still comes: the read ends later.
    bool firstReadEnded()
    {
        const auto *reader = window.settings()->findChild<ChannelReader *>();
        readEnded = readEnded || (!messages.shown.isEmpty() && !window.settings()->busy() && !reader->isReading());
        return readEnded;
    }
    bool idleAfterWork() const { return sawBusy && !window.settings()->busy(); }
    void startOperation()
    {
        messages.shown.clear();
        sawBusy = false;
    }

    ScriptedPrompts prompts;
    MessageWatch messages;
    bool sawBusy = false;
    bool readEnded = false;
    SettingsScreenWindow window; // goes first, before the prompts it uses
};

// A tool screen above a stand-in settings screen.
struct ToolWindow
{
    explicit ToolWindow(BaseFrame *tool)
        : screen(tool)
    {
        stack.resize(1320, 860);
        stack.addWidget(new BaseFrame(QStringLiteral("settings"), new QWidget));
        stack.open(tool);
        stack.show();
        messages.watch(tool);
    }
    OverlayLoading *overlay() const { return screen->findChild<OverlayLoading *>(); }
    QPushButton *button(const QString &name) const { return screen->findChild<QPushButton *>(name); }
    // Nothing left over it, and its button takes clicks.
    bool usable(const QString &buttonName) const
    {
        return stack.top() == screen && button(buttonName) && button(buttonName)->isEnabled()
               && !stack.findChild<GeneralDialog *>();
    }

    ScreenStack stack;
    QPointer<BaseFrame> screen;
    MessageWatch messages;
};

QString dialogText(const QWidget *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(u'\n');
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// One device and the cells run on it, one after another.
class Lane
{
public:
    // `number` tells the lanes apart; `slot` is the macro slot the lane writes.
    Lane(const FaultRow &row, QList<const Operation *> ops, int number, int slot, QString scratch)
        : m_row(row)
        , m_ops(std::move(ops))
        , m_number(number)
        , m_slot(slot)
        , m_scratch(std::move(scratch))
    {
    }

    void start() { m_task.emplace(run()); }
    bool finished() const { return m_finished; }
    const QHash<QString, Outcome> &results() const { return m_results; }

private:
    QCoro::Task<void> run()
    {
        QString error;
        const bool started = startDevice(error);
        for (const Operation *op : std::as_const(m_ops)) {
            const Operation &operation = *op;
            const QString key = cellKey(m_row, operation);
            Outcome out;
            if (started)
                co_await runCell(operation, key, out);
            else
                out.notes = QStringLiteral("the simulator did not start: ") + error;
            m_results.insert(key, out);
        }
        m_settings.reset();
        m_sim.reset();
        if (m_heldPort >= 0)
            ::close(m_heldPort);
        m_finished = true;
    }

    bool startDevice(QString &error)
    {
        m_port = missingPortName();
        if (m_row.fault == DeviceFault::NoPort)
            return true;
        const Operation &first = *m_ops.first();
        m_sim = std::make_unique<SimDevice>(Model, faultSimArguments(m_row.fault, first.vanishAfterBytes, first.vanishAfterCommands));
        if (!m_sim->start()) {
            error = m_sim->errorText();
            return false;
        }
        m_port = m_sim->portName();
        // Held open, the port's number stays taken after the device vanished, so another lane's
        // simulator cannot come up under the same name and take this lane's writes.
        m_heldPort = ::open(QFile::encodeName(m_port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_row.fault == DeviceFault::NoPermission)
            QFile::setPermissions(m_port, QFileDevice::Permissions());
        return true;
    }

    QCoro::Task<void> runCell(const Operation &op, QString key, Outcome &out)
    {
        QElapsedTimer clock;
        clock.start();
        const bool onSettings = op.op != Op::MacroWrite && op.op != Op::Stick && op.op != Op::Flash;
        if (onSettings) {
            // The channel read is the settings screen's opening: a screen of its own.
            if (op.op == Op::Read || !m_settings)
                m_settings = std::make_unique<SettingsScreen>(m_port);
            SettingsScreen *s = m_settings.get();
            const auto readEnded = [s] { return s->firstReadEnded(); };
            const bool read = co_await until(readEnded, op.boundMs);
            if (op.op == Op::Read) {
                out.ended = read;
                out.message = s->messages.last();
                out.successMessage = Translations::text(QStringLiteral("main2.keyUpdated"));
                out.done = out.message == out.successMessage && !s->window.settings()->keyTexts().isEmpty();
            } else if (!read) {
                out.notes = QStringLiteral("the screen's first read never ended");
            } else {
                s->startOperation();
                clock.restart();
                co_await runOnSettings(op, key, out, s);
            }
            out.elapsedMs = clock.elapsed();
            co_await realWaitMs(100); // a late count must not bring the overlay back
            out.overlayGone = !s->window.screen->overlay()->isVisible();
            const auto *clear = s->window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"));
            out.usable = !s->window.settings()->busy() && s->window.stack.top() == s->window.frame.data() && clear->isEnabled();
            saveGrab(&s->window.stack, grabName(key));
        } else if (op.op == Op::MacroWrite) {
            co_await runMacroWrite(op, key, out);
        } else if (op.op == Op::Stick) {
            co_await runStick(op, key, out);
        } else {
            co_await runFlash(op, key, out);
        }
        if (!onSettings)
            out.elapsedMs = clock.elapsed();
    }

    QCoro::Task<void> runOnSettings(const Operation &op, QString key, Outcome &out, SettingsScreen *s)
    {
        const auto idle = [s] { return s->idleAfterWork(); };
        switch (op.op) {
        case Op::KeyWrite: {
            KeyButton *button = s->window.key(QStringLiteral("Right"));
            const QString wanted = button->assignment() == QStringLiteral("a") ? QStringLiteral("b") : QStringLiteral("a");
            button->click();
            KeySelection *selection = nullptr;
            const auto selecting = [&] { return (selection = qobject_cast<KeySelection *>(s->window.stack.top())) != nullptr; };
            if (!co_await until(selecting, 5000)) {
                out.notes = QStringLiteral("no key selection");
                co_return;
            }
            selection->setKey(wanted);
            selection->findChild<QPushButton *>(QStringLiteral("ok"))->click();
            out.ended = co_await until(idle, op.boundMs);
            out.message = s->messages.last();
            out.done = button->assignment() == wanted && out.message.isEmpty();
            co_return;
        }
        case Op::ParamWrite: {
            DropdownItem *mode = s->window.dropdown(QStringLiteral("mode"));
            if (!mode) {
                out.notes = QStringLiteral("no mode selector");
                co_return;
            }
            const QString wanted = mode->selected() == QStringLiteral("Mouse") ? QStringLiteral("Game") : QStringLiteral("Mouse");
            const qsizetype before = m_sim ? m_sim->receivedCommands().size() : 0;
            s->window.pick(QStringLiteral("mode"), wanted);
            // A parameter write holds no overlay: it has ended when the device got the cell and
            // "complete;", or a message came.
            const auto written = [&] {
                if (!s->messages.shown.isEmpty())
                    return true;
                const QStringList sent = m_sim ? m_sim->receivedCommands() : QStringList();
                return sent.size() >= before + 2 && sent.last() == QStringLiteral("complete;");
            };
            out.ended = co_await until(written, op.boundMs);
            out.message = s->messages.last();
            out.done = out.message.isEmpty() && s->window.dropdown(QStringLiteral("mode"))->selected() == wanted;
            co_return;
        }
        case Op::PresetLoad: {
            auto *list = s->window.screen->findChild<QListWidget *>(QStringLiteral("presetList"));
            const QList<QListWidgetItem *> items = list->findItems(QStringLiteral("fm"), Qt::MatchExactly);
            if (items.isEmpty()) {
                out.notes = QStringLiteral("preset not listed");
                co_return;
            }
            const QPoint at = list->visualItemRect(items.first()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            out.ended = co_await until(idle, op.boundMs);
            out.message = s->messages.last();
            out.successMessage = Translations::text(QStringLiteral("main2.presetLoaded"));
            out.done = out.message == out.successMessage && s->window.key(QStringLiteral("1"))->assignment() == QStringLiteral("z");
            co_return;
        }
        case Op::AllKeyClear: {
            s->prompts.confirmAnswer = true;
            s->window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"))->click();
            out.ended = co_await until(idle, op.boundMs);
            out.message = s->messages.last();
            const QMap<QString, QString> &texts = s->window.settings()->keyTexts();
            const bool cleared = !texts.isEmpty() && std::all_of(texts.begin(), texts.end(), [](const QString &text) {
                return text.endsWith(QStringLiteral(" : "));
            });
            out.done = out.message.isEmpty() && cleared;
            co_return;
        }
        case Op::Backup: {
            const QString folder = m_scratch + QStringLiteral("/backup ") + key;
            s->prompts.folderAnswer = folder;
            s->window.screen->findChild<QPushButton *>(QStringLiteral("backUpDevice"))->click();
            out.ended = co_await until(idle, op.boundMs);
            out.message = s->messages.last();
            out.successMessage = Translations::text(QStringLiteral("backup.saved"), folder);
            const bool kept = QFile::exists(folder + QStringLiteral("/manifest.json"));
            out.done = out.message == out.successMessage && kept;
            if (kept != (out.message == out.successMessage))
                out.notes = QStringLiteral("the folder and the message disagree");
            co_return;
        }
        default:
            co_return;
        }
    }

    QCoro::Task<void> runMacroWrite(const Operation &op, QString key, Outcome &out)
    {
        // A slot of the lane's own, as lanes run side by side.
        const QString slot = QString::number(m_slot);
        const QString slotFile = MacroStore::folderFor(currentFolderPath(), Model) + QStringLiteral("/%1").arg(m_slot, 2, 10, QLatin1Char('0'));
        QFile::remove(slotFile);
        ToolWindow w(new MacroEditor(m_port, Model));
        MacroEditorModel *editor = static_cast<MacroEditor *>(w.screen.data())->editor();
        bool sawBusy = false;
        QObject::connect(editor, &MacroEditorModel::changed, editor, [&] { sawBusy = sawBusy || editor->processing(); });
        auto *files = w.screen->findChild<QListWidget *>(QStringLiteral("fileList"));
        const QList<QListWidgetItem *> items = files->findItems(QStringLiteral("m"), Qt::MatchExactly);
        if (items.isEmpty()) {
            out.notes = QStringLiteral("macro file not listed");
            co_return;
        }
        Q_EMIT files->itemDoubleClicked(items.first());
        if (editor->commands().isEmpty()) {
            out.notes = QStringLiteral("macro file not read");
            co_return;
        }
        const QString button = QStringLiteral("slot_") + slot;
        w.button(button)->click();
        const auto idle = [&] { return sawBusy && !editor->processing(); };
        out.ended = co_await until(idle, op.boundMs);
        co_await finishTool(w, key, button, out);
        out.successMessage = Translations::text(QStringLiteral("macro.written"));
        out.done = out.message == out.successMessage && QFile::exists(slotFile);
        if (!out.done && QFile::exists(slotFile))
            out.notes = QStringLiteral("a slot file was kept for a failed write");
    }

    QCoro::Task<void> runStick(const Operation &op, QString key, Outcome &out)
    {
        auto *screen = new StickAdjust(m_port, Model);
        ToolWindow w(screen);
        const qsizetype before = m_sim ? m_sim->receivedCommands().size() : 0;
        w.button(QStringLiteral("calibrationButton"))->click();
        const auto idle = [&] { return !w.messages.shown.isEmpty() && !screen->busy(); };
        out.ended = co_await until(idle, op.boundMs);
        co_await finishTool(w, key, QStringLiteral("calibrationButton"), out);
        out.successMessage = Translations::text(QStringLiteral("stk.neutralApplied"));
        out.done = out.message == out.successMessage;
        if (!out.done && m_sim) {
            // A refused or failed calibration writes no cell.
            static const QRegularExpression cellWrite(QStringLiteral("^90[23]\\d+;$"));
            const QStringList written = m_sim->receivedCommands().mid(before).filter(cellWrite);
            if (!written.isEmpty())
                out.notes = QStringLiteral("wrote: ") + written.join(u' ');
        }
    }

    QCoro::Task<void> runFlash(const Operation &op, QString key, Outcome &out)
    {
        auto *screen = new FirmUpdate(m_port, Model);
        // The boot loader's port "appears" once the device's port was touched; its name is the
        // lane's own, so the stand-in's record tells whose run it was.
        const QString bootPort = QStringLiteral("/dev/ttyQVboot%1").arg(m_number);
        BootPortSeams seams;
        auto listed = std::make_shared<int>(0);
        seams.listPorts = [listed, bootPort] { return (*listed)++ == 0 ? QStringList() : QStringList{bootPort}; };
        screen->setBootPortSeams(seams);
        ToolWindow w(screen);
        const auto ready = [screen] { return !screen->isDownloadingUpdater() && !screen->isBusy(); };
        if (!co_await until(ready, 30000)) {
            out.notes = QStringLiteral("the updater tools did not come");
            co_return;
        }
        auto *list = screen->findChild<QListWidget *>(QStringLiteral("firmwareList"));
        const QList<QListWidgetItem *> items = list->findItems(ImageName, Qt::MatchExactly);
        if (items.isEmpty()) {
            out.notes = QStringLiteral("image not listed");
            co_return;
        }
        list->setCurrentItem(items.first());
        w.button(QStringLiteral("updateButton"))->click();
        // A failed backup asks whether to flash anyway: the answer here is no.
        GeneralDialog *dialog = nullptr;
        const auto askedOrDone = [&] {
            dialog = w.stack.findChild<GeneralDialog *>();
            return (dialog && dialog->isVisible()) || !screen->isBusy();
        };
        out.ended = co_await until(askedOrDone, op.boundMs);
        QString asked;
        if (dialog && dialog->isVisible()) {
            asked = dialogText(dialog);
            saveGrab(&w.stack, grabName(key) + QStringLiteral("-asked"));
            dialog->cancelButton()->click();
            const auto idle = [screen] { return !screen->isBusy(); };
            out.ended = co_await until(idle, op.boundMs);
        }
        co_await finishTool(w, key, QStringLiteral("updateButton"), out);
        const QString portArgument = QStringLiteral("-P") + bootPort;
        bool flashed = false;
        for (const QStringList &call : recordedCalls(updaterFolder(), QStringLiteral("avrdude")))
            flashed = flashed || call.contains(portArgument);
        out.successMessage = Translations::text(QStringLiteral("firm.completeUpdate"));
        out.done = out.message == out.successMessage && flashed;
        if (!asked.isEmpty()) {
            // The question names the cause; nothing more is said after "no".
            out.message = asked;
            if (flashed)
                out.notes = QStringLiteral("flashed although the answer was no");
        } else if (flashed != out.done) {
            out.notes = QStringLiteral("the tool's run and the message disagree");
        }
    }

    QCoro::Task<void> finishTool(ToolWindow &w, QString key, QString actionButton, Outcome &out)
    {
        out.message = w.messages.last();
        co_await realWaitMs(100); // a late count must not bring the overlay back
        out.overlayGone = !w.overlay()->isLoading();
        out.usable = w.usable(actionButton);
        saveGrab(&w.stack, grabName(key));
    }

    const FaultRow &m_row;
    QList<const Operation *> m_ops;
    int m_number;
    int m_slot;
    QString m_scratch;
    int m_heldPort = -1;
    std::optional<QCoro::Task<void>> m_task;
    bool m_finished = false;
    QHash<QString, Outcome> m_results;
    std::unique_ptr<SimDevice> m_sim;
    QString m_port;
    std::unique_ptr<SettingsScreen> m_settings;
};

// Runs `lanes`, at most `parallel` at a time; false when one outlives `limitMs`.
bool runLanes(const std::vector<std::unique_ptr<Lane>> &lanes, int parallel, int limitMs)
{
    size_t started = 0;
    const auto running = [&] {
        return std::count_if(lanes.begin(), lanes.begin() + qsizetype(started), [](const auto &lane) { return !lane->finished(); });
    };
    QElapsedTimer clock;
    clock.start();
    while (started < lanes.size() || running() > 0) {
        while (started < lanes.size() && running() < parallel)
            lanes.at(started++)->start();
        if (clock.elapsed() > limitMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

class TestScreenFaultMatrix : public QObject
{
    Q_OBJECT

    LocalVendorServer m_server;
    QTemporaryDir m_scratch;
    // Kept to the end: a lane that overran its limit may still be running.
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::vector<std::unique_ptr<Lane>> m_lanesAsNobody;
    QHash<QString, Outcome> m_results;

    void collect(const std::vector<std::unique_ptr<Lane>> &lanes)
    {
        for (const auto &lane : lanes)
            m_results.insert(lane->results());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        QDir(currentFolderPath()).removeRecursively();
        QVERIFY(m_server.start());
        m_server.exportBaseUrl();
        m_server.setFile(ArchivePath, standInUpdaterArchive());
        qunsetenv("QV_STANDIN_MODE");
        writeFile(PresetStore::folderFor(currentFolderPath(), Model) + QStringLiteral("/fm"), wholeKiroPreset());
        writeFile(MacroStore::folderFor(currentFolderPath(), Model) + QStringLiteral("/m"),
                  "qv-kiro\n1\n1\n0\nWrite Key => a");
        writeFile(firmwareFolder(Model) + u'/' + ImageName, ":00000001FF\n");
        // The updater tools once, before the firmware screens open side by side.
        QVERIFY(QCoro::waitFor(prepareUpdaterTools(updaterFolder(), {})).missing.isEmpty());

        // QV_MATRIX_CELLS=<pattern> runs only the cells whose names match, when looking into some.
        const QRegularExpression only(qEnvironmentVariable("QV_MATRIX_CELLS"));
        for (int f = 0; f < faults().size(); ++f) {
            const FaultRow &row = faults().at(f);
            QList<const Operation *> ops;
            for (const Operation &op : operations()) {
                if (hasCell(row, op) && only.match(cellKey(row, op)).hasMatch())
                    ops.append(&op);
            }
            if (ops.isEmpty())
                continue;
            const bool nobody = row.fault == DeviceFault::NoPermission && ::geteuid() == 0;
            auto &into = nobody ? m_lanesAsNobody : m_lanes;
            const auto add = [&](QList<const Operation *> laneOps) {
                const int number = int(m_lanes.size() + m_lanesAsNobody.size());
                into.push_back(std::make_unique<Lane>(row, std::move(laneOps), number, f + 1, m_scratch.path()));
            };
            if (row.lanePerCell) {
                for (const Operation *op : std::as_const(ops))
                    add({op});
            } else {
                add(ops);
            }
        }
        QVERIFY(runLanes(m_lanes, ParallelLanes, 240000));
        collect(m_lanes);
        if (!m_lanesAsNobody.empty()) {
            ::setfsuid(NobodyId);
            const bool ran = runLanes(m_lanesAsNobody, 1, 120000);
            ::setfsuid(0);
            QVERIFY(ran);
            collect(m_lanesAsNobody);
        }
    }

    void cell_data()
    {
        QTest::addColumn<int>("faultIndex");
        QTest::addColumn<int>("opIndex");
        for (int f = 0; f < faults().size(); ++f) {
            for (int o = 0; o < operations().size(); ++o) {
                if (hasCell(faults().at(f), operations().at(o)))
                    QTest::newRow(qPrintable(cellKey(faults().at(f), operations().at(o)))) << f << o;
            }
        }
    }

    void cell()
    {
        QFETCH(int, faultIndex);
        QFETCH(int, opIndex);
        const FaultRow &row = faults().at(faultIndex);
        const Operation &op = operations().at(opIndex);
        const QString key = cellKey(row, op);
        if (!m_results.contains(key) && qEnvironmentVariableIsSet("QV_MATRIX_CELLS"))
            QSKIP("not among QV_MATRIX_CELLS");
        QVERIFY2(m_results.contains(key), "the cell did not run");
        const Outcome &out = m_results.value(key);
        const QString shown = QStringLiteral("ended %1 after %2 ms, %3; message \"%4\"; overlay gone %5, usable %6; %7")
                                  .arg(out.ended).arg(out.elapsedMs).arg(out.done ? "done" : "not done", out.message)
                                  .arg(out.overlayGone).arg(out.usable).arg(out.notes);
        QVERIFY2(out.notes.isEmpty(), qPrintable(shown));
        QVERIFY2(out.ended && out.elapsedMs <= op.boundMs, qPrintable(shown));
        QVERIFY2(out.overlayGone, qPrintable(shown));
        QVERIFY2(out.usable, qPrintable(shown));
        QVERIFY2(out.done == row.done.at(opIndex), qPrintable(shown));
        if (!out.done) {
            // The failure is said, and it is never the success text.
            QVERIFY2(!out.message.isEmpty(), qPrintable(shown));
            QVERIFY2(out.successMessage.isEmpty() || out.message != out.successMessage, qPrintable(shown));
        }
    }
};

QTEST_MAIN(TestScreenFaultMatrix)
#include "test_screen_fault_matrix.moc"
