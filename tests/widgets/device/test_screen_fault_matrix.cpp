// Device faults × the operations the screens offer, on a Kiro: every cell ends within its
// operation's bound, the overlay is gone afterwards, the screen's last message is one line (a
// failure's never the success text), the screen stays usable, and nothing failed shows as done.
//
// Rows of a fault the device keeps for good (silence, garbage, ...) share one simulator and one
// settings screen, so each row reads the device once; a device that vanishes serves one cell.
// "No permission": root opens any device node whatever its mode, so as root the cell runs with
// the file system user "nobody" (setfsuid) on a port of mode 000.
#include "DeviceFaults.h"
#include "LocalVendorServer.h"
#include "ScreenGrab.h"
#include "ScriptedPrompts.h"
#include "SettingsScreenWindow.h"
#include "SimDevice.h"
#include "SimPaceDelaySource.h"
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
#include "platform/UserFiles.h"
#include "settings/MessageLine.h"
#include "settings/PresetStore.h"
#include "stick/StickAdjust.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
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
    static const QList<Operation> list{
        // Cut in the dump; gone at the dump's request.
        {Op::Read, "channel read", 20000, 200, 2},
        // A key write gets no reply: the device went in the screen's read, the write finds no port.
        {Op::KeyWrite, "key write", 30000, 200, FirstReadCommands + 2},
        {Op::ParamWrite, "parameter write", 30000, 200, FirstReadCommands},
        // Cut in the read-back after the writes.
        {Op::PresetLoad, "preset load", 45000, FirstReadBytes + 300, FirstReadCommands + 20},
        {Op::AllKeyClear, "All Key Clear", 45000, FirstReadBytes + 300, FirstReadCommands + 20},
        // Cut in the second channel's dump.
        {Op::Backup, "backup", 45000, 2 * FirstReadBytes + 300, FirstReadCommands + 4},
        // The slot write only writes.
        {Op::MacroWrite, "macro write", 20000, 0, 3},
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
};

const QList<FaultRow> &faults()
{
    // Writes get no answer, so a device that answers nothing or only garbage takes a key, a
    // parameter and a macro as far as anyone can tell; whatever reads fails.
    //                                                read   key   param preset clear backup macro stick flash
    static const QList<FaultRow> list{
        {DeviceFault::None, "healthy", {true, true, true, true, true, true, true, true, true}},
        {DeviceFault::Silent, "silent", {false, true, true, false, false, false, true, false, false}},
        {DeviceFault::Garbage, "garbage", {false, true, true, false, false, false, true, false, false}},
        {DeviceFault::OneByteChunks, "one-byte chunks", {false, true, true, false, false, false, true, false, false}},
        {DeviceFault::Slow, "slow answers", {true, true, true, true, true, true, true, true, true}},
        {DeviceFault::GoneMidReply, "gone mid-reply", {false, false, false, false, false, false, true, false, false}},
        {DeviceFault::GoneMidWrite, "gone mid-write", {false, false, false, false, false, false, false, false, false}},
        {DeviceFault::NoPort, "no such port", {false, false, false, false, false, false, false, false, false}},
        {DeviceFault::NoPermission, "no permission", {false, false, false, false, false, false, false, false, false}},
    };
    return list;
}

bool keepsFault(DeviceFault fault)
{
    return fault != DeviceFault::GoneMidReply && fault != DeviceFault::GoneMidWrite;
}

bool usesSettingsScreen(Op op)
{
    return op != Op::MacroWrite && op != Op::Stick && op != Op::Flash;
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
    bool done = false;        // what the screen shows as done
    QString message;          // the last line shown ("" when none)
    QString successMessage;   // the operation's own success text ("" when it has none)
    bool overlayGone = false;
    bool usable = false;
    QString notes;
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
    bool firstReadEnded(int timeoutMs)
    {
        const auto *reader = window.settings()->findChild<ChannelReader *>();
        readEnded = readEnded || QTest::qWaitFor([&] {
            return !messages.shown.isEmpty() && !window.settings()->busy() && !reader->isReading();
        }, timeoutMs);
        return readEnded;
    }
    bool runUntilIdle(int timeoutMs)
    {
        return QTest::qWaitFor([this] { return sawBusy && !window.settings()->busy(); }, timeoutMs);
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
    // Nothing left over it, its buttons take clicks.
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

QString cellKey(const FaultRow &row, const Operation &op)
{
    return row.name + QStringLiteral(" × ") + op.name;
}

} // namespace

class TestScreenFaultMatrix : public QObject
{
    Q_OBJECT

    // The prescribed pauses are skipped (the dumps still get their time to arrive); the link's
    // own waits for an answer stay real.
    SimPaceDelaySource m_delays;
    LocalVendorServer m_server;
    QTemporaryDir m_scratch;
    int m_avrdudeRuns = 0;

    // The device of the row being run (kept for the next cell when its fault stays).
    QString m_rowName;
    std::unique_ptr<SimDevice> m_sim;
    QString m_port;
    std::unique_ptr<SettingsScreen> m_settings;

    // Starts the cell's device (or keeps the row's); false with the reason when it cannot.
    bool prepareDevice(const FaultRow &row, const Operation &op, QString &error)
    {
        if (keepsFault(row.fault) && m_rowName == row.name && (m_sim || row.fault == DeviceFault::NoPort))
            return true;
        m_settings.reset();
        m_sim.reset();
        m_rowName = row.name;
        m_port = missingPortName();
        if (row.fault == DeviceFault::NoPort)
            return true;
        m_sim = std::make_unique<SimDevice>(Model, faultSimArguments(row.fault, op.vanishAfterBytes, op.vanishAfterCommands));
        if (!m_sim->start()) {
            error = m_sim->errorText();
            return false;
        }
        m_port = m_sim->portName();
        if (row.fault == DeviceFault::NoPermission)
            QFile::setPermissions(m_port, QFileDevice::Permissions());
        return true;
    }

    SettingsScreen *settingsScreen()
    {
        if (!m_settings) {
            m_settings = std::make_unique<SettingsScreen>(m_port);
            (void)QTest::qWaitForWindowExposed(&m_settings->window.stack);
        }
        return m_settings.get();
    }

    // ---- The operations, each driven through the screen's controls.

    void runRead(const Operation &op, Outcome &out)
    {
        // The read is the settings screen's opening: a screen of its own.
        m_settings.reset();
        SettingsScreen *s = settingsScreen();
        out.ended = s->firstReadEnded(op.boundMs);
        out.message = s->messages.last();
        out.successMessage = Translations::text(QStringLiteral("main2.keyUpdated"));
        out.done = out.message == out.successMessage && !s->window.settings()->keyTexts().isEmpty();
    }

    void runKeyWrite(const Operation &op, Outcome &out, SettingsScreen *s)
    {
        KeyButton *key = s->window.key(QStringLiteral("Right"));
        const QString before = key->assignment();
        const QString wanted = before == QStringLiteral("a") ? QStringLiteral("b") : QStringLiteral("a");
        key->click();
        KeySelection *selection = nullptr;
        if (!QTest::qWaitFor([&] { return (selection = qobject_cast<KeySelection *>(s->window.stack.top())); }, 5000)) {
            out.notes = QStringLiteral("no key selection");
            return;
        }
        selection->setKey(wanted);
        selection->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        out.ended = s->runUntilIdle(op.boundMs);
        out.message = s->messages.last();
        out.done = key->assignment() == wanted && out.message.isEmpty();
    }

    void runParamWrite(const Operation &op, Outcome &out, SettingsScreen *s)
    {
        DropdownItem *mode = s->window.dropdown(QStringLiteral("mode"));
        if (!mode) {
            out.notes = QStringLiteral("no mode selector");
            return;
        }
        const QString wanted = mode->selected() == QStringLiteral("Mouse") ? QStringLiteral("Game") : QStringLiteral("Mouse");
        const qsizetype before = m_sim ? m_sim->receivedCommands().size() : 0;
        s->window.pick(QStringLiteral("mode"), wanted);
        // A parameter write holds no overlay: it has ended when the device got the cell and
        // "complete;", or a message came.
        out.ended = QTest::qWaitFor(
            [&] {
                if (!s->messages.shown.isEmpty())
                    return true;
                const QStringList sent = m_sim ? m_sim->receivedCommands() : QStringList();
                return sent.size() >= before + 2 && sent.last() == QStringLiteral("complete;");
            },
            op.boundMs);
        out.message = s->messages.last();
        out.done = out.message.isEmpty() && s->window.dropdown(QStringLiteral("mode"))->selected() == wanted;
    }

    void runPresetLoad(const Operation &op, Outcome &out, SettingsScreen *s)
    {
        auto *list = s->window.screen->findChild<QListWidget *>(QStringLiteral("presetList"));
        const QList<QListWidgetItem *> items = list->findItems(QStringLiteral("fm"), Qt::MatchExactly);
        if (items.isEmpty()) {
            out.notes = QStringLiteral("preset not listed");
            return;
        }
        const QPoint at = list->visualItemRect(items.first()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        out.ended = s->runUntilIdle(op.boundMs);
        out.message = s->messages.last();
        out.successMessage = Translations::text(QStringLiteral("main2.presetLoaded"));
        out.done = out.message == out.successMessage && s->window.key(QStringLiteral("1"))->assignment() == QStringLiteral("z");
    }

    void runAllKeyClear(const Operation &op, Outcome &out, SettingsScreen *s)
    {
        s->prompts.confirmAnswer = true;
        s->window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"))->click();
        out.ended = s->runUntilIdle(op.boundMs);
        out.message = s->messages.last();
        const QMap<QString, QString> &texts = s->window.settings()->keyTexts();
        const bool cleared = !texts.isEmpty() && std::all_of(texts.begin(), texts.end(), [](const QString &text) {
            return text.endsWith(QStringLiteral(" : "));
        });
        out.done = out.message.isEmpty() && cleared;
    }

    void runBackup(const Operation &op, Outcome &out, SettingsScreen *s)
    {
        const QString folder = m_scratch.filePath(QStringLiteral("backup %1").arg(QTest::currentDataTag()));
        s->prompts.folderAnswer = folder;
        s->window.screen->findChild<QPushButton *>(QStringLiteral("backUpDevice"))->click();
        out.ended = s->runUntilIdle(op.boundMs);
        out.message = s->messages.last();
        out.successMessage = Translations::text(QStringLiteral("backup.saved"), folder);
        const bool kept = QFile::exists(folder + QStringLiteral("/manifest.json"));
        out.done = out.message == out.successMessage && kept;
        if (kept != (out.message == out.successMessage))
            out.notes = QStringLiteral("the folder and the message disagree");
    }

    void runMacroWrite(const Operation &op, Outcome &out)
    {
        const QString slotFile = MacroStore::folderFor(currentFolderPath(), Model) + QStringLiteral("/02");
        QFile::remove(slotFile);
        ToolWindow w(new MacroEditor(m_port, Model));
        auto *editor = static_cast<MacroEditor *>(w.screen.data())->editor();
        bool sawBusy = false;
        QObject::connect(editor, &MacroEditorModel::changed, editor, [&] { sawBusy = sawBusy || editor->processing(); });
        auto *files = w.screen->findChild<QListWidget *>(QStringLiteral("fileList"));
        const QList<QListWidgetItem *> items = files->findItems(QStringLiteral("m"), Qt::MatchExactly);
        if (items.isEmpty()) {
            out.notes = QStringLiteral("macro file not listed");
            return;
        }
        Q_EMIT files->itemDoubleClicked(items.first());
        if (editor->commands().isEmpty()) {
            out.notes = QStringLiteral("macro file not read");
            return;
        }
        w.button(QStringLiteral("slot_2"))->click();
        out.ended = QTest::qWaitFor([&] { return sawBusy && !editor->processing(); }, op.boundMs);
        finishTool(w, out, QStringLiteral("slot_2"));
        out.successMessage = Translations::text(QStringLiteral("macro.written"));
        out.done = out.message == out.successMessage && QFile::exists(slotFile);
        if (!out.done && QFile::exists(slotFile))
            out.notes = QStringLiteral("a slot file was kept for a failed write");
    }

    void runStick(const Operation &op, Outcome &out)
    {
        ToolWindow w(new StickAdjust(m_port, Model));
        auto *screen = static_cast<StickAdjust *>(w.screen.data());
        const qsizetype before = m_sim ? m_sim->receivedCommands().size() : 0;
        w.button(QStringLiteral("calibrationButton"))->click();
        out.ended = QTest::qWaitFor([&] { return !w.messages.shown.isEmpty() && !screen->busy(); }, op.boundMs);
        finishTool(w, out, QStringLiteral("calibrationButton"));
        out.successMessage = Translations::text(QStringLiteral("stk.neutralApplied"));
        out.done = out.message == out.successMessage;
        if (!out.done && m_sim) {
            // A refused or failed calibration writes no cell.
            static const QRegularExpression cellWrite(QStringLiteral("^90[23]\\d+;$"));
            const QStringList sent = m_sim->receivedCommands().mid(before);
            if (!sent.filter(cellWrite).isEmpty())
                out.notes = QStringLiteral("wrote: ") + sent.filter(cellWrite).join(u' ');
        }
    }

    void runFlash(const Operation &op, Outcome &out)
    {
        auto *screen = new FirmUpdate(m_port, Model);
        BootPortSeams seams;
        // The boot loader's port "appears" once the device's port was touched.
        auto listed = std::make_shared<int>(0);
        seams.listPorts = [listed] { return (*listed)++ == 0 ? QStringList{} : QStringList{QStringLiteral("/dev/ttyQVboot0")}; };
        screen->setBootPortSeams(seams);
        ToolWindow w(screen);
        if (!QTest::qWaitFor([&] { return !screen->isDownloadingUpdater() && !screen->isBusy(); }, 30000)) {
            out.notes = QStringLiteral("the updater tools did not come");
            return;
        }
        auto *list = screen->findChild<QListWidget *>(QStringLiteral("firmwareList"));
        const QList<QListWidgetItem *> items = list->findItems(ImageName, Qt::MatchExactly);
        if (items.isEmpty()) {
            out.notes = QStringLiteral("image not listed");
            return;
        }
        list->setCurrentItem(items.first());
        w.button(QStringLiteral("updateButton"))->click();
        // A failed backup asks whether to flash anyway: the answer here is no.
        GeneralDialog *dialog = nullptr;
        out.ended = QTest::qWaitFor(
            [&] {
                dialog = w.stack.findChild<GeneralDialog *>();
                return (dialog && dialog->isVisible()) || !screen->isBusy();
            },
            op.boundMs);
        QString asked;
        if (dialog && dialog->isVisible()) {
            asked = dialogText(dialog);
            saveGrab(&w.stack, QStringLiteral("screen-fault-") + QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral("-asked"));
            dialog->cancelButton()->click();
            out.ended = QTest::qWaitFor([&] { return !screen->isBusy(); }, op.boundMs);
        }
        finishTool(w, out, QStringLiteral("updateButton"));
        const int runs = int(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).size());
        const bool flashed = runs > m_avrdudeRuns;
        m_avrdudeRuns = runs;
        out.successMessage = Translations::text(QStringLiteral("firm.completeUpdate"));
        out.done = out.message == out.successMessage && flashed;
        if (!asked.isEmpty()) {
            // The question names the cause; nothing else is said after "no".
            out.message = asked;
            if (flashed)
                out.notes = QStringLiteral("flashed although the answer was no");
        } else if (flashed != out.done) {
            out.notes = QStringLiteral("the tool's run and the message disagree");
        }
    }

    void finishTool(ToolWindow &w, Outcome &out, const QString &actionButton)
    {
        out.message = w.messages.last();
        QTest::qWait(100); // a late count must not bring the overlay back
        out.overlayGone = !w.overlay()->isLoading();
        out.usable = w.usable(actionButton);
        saveGrab(&w.stack, QStringLiteral("screen-fault-") + QString::fromUtf8(QTest::currentDataTag()));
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
    }

    void cleanupTestCase()
    {
        m_settings.reset();
        m_sim.reset();
    }

    void cell_data()
    {
        QTest::addColumn<int>("faultIndex");
        QTest::addColumn<int>("opIndex");
        for (int f = 0; f < faults().size(); ++f) {
            for (int o = 0; o < operations().size(); ++o) {
                const bool vanishes = faults().at(f).fault == DeviceFault::GoneMidReply;
                if (vanishes && operations().at(o).vanishAfterBytes == 0)
                    continue;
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
        QElapsedTimer whole;
        whole.start();
        auto report = qScopeGuard([&] { qInfo("TIMING %6.1f %s", whole.elapsed() / 1000.0, QTest::currentDataTag()); });
        QString error;
        QVERIFY2(prepareDevice(row, op, error), qPrintable(error));

        // As root, the cell runs as "nobody" on the file system, so the port's mode counts.
        const bool asNobody = row.fault == DeviceFault::NoPermission && ::geteuid() == 0;
        if (asNobody)
            ::setfsuid(NobodyId);
        Outcome out;
        QElapsedTimer clock;
        clock.start();
        if (op.op == Op::Read) {
            runRead(op, out);
        } else if (usesSettingsScreen(op.op)) {
            SettingsScreen *s = settingsScreen();
            if (s->firstReadEnded(20000)) {
                s->messages.shown.clear();
                s->sawBusy = false;
                clock.restart();
                switch (op.op) {
                case Op::KeyWrite: runKeyWrite(op, out, s); break;
                case Op::ParamWrite: runParamWrite(op, out, s); break;
                case Op::PresetLoad: runPresetLoad(op, out, s); break;
                case Op::AllKeyClear: runAllKeyClear(op, out, s); break;
                case Op::Backup: runBackup(op, out, s); break;
                default: break;
                }
            } else {
                out.notes = QStringLiteral("the screen's first read never ended");
            }
        } else if (op.op == Op::MacroWrite) {
            runMacroWrite(op, out);
        } else if (op.op == Op::Stick) {
            runStick(op, out);
        } else {
            runFlash(op, out);
        }
        out.elapsedMs = clock.elapsed();
        if (asNobody)
            ::setfsuid(0);

        if (usesSettingsScreen(op.op) && m_settings) {
            SettingsScreenWindow &window = m_settings->window;
            QTest::qWait(100); // a late count must not bring the overlay back
            out.overlayGone = !window.screen->overlay()->isVisible();
            const auto *clear = window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"));
            out.usable = !window.settings()->busy() && window.stack.top() == window.frame.data() && clear->isEnabled();
            saveGrab(&window.stack, QStringLiteral("screen-fault-") + QString::fromUtf8(QTest::currentDataTag()));
        }
        if (!keepsFault(row.fault)) {
            m_settings.reset();
            m_sim.reset();
            m_rowName.clear();
        }

        const bool expected = row.done.at(opIndex);
        const QString shown = QStringLiteral("ended %1 after %2 ms, %3; message \"%4\"; overlay gone %5, usable %6; %7")
                                  .arg(out.ended).arg(out.elapsedMs).arg(out.done ? "done" : "not done", out.message)
                                  .arg(out.overlayGone).arg(out.usable).arg(out.notes);
        QVERIFY2(out.notes.isEmpty(), qPrintable(shown));
        QVERIFY2(out.ended && out.elapsedMs <= op.boundMs, qPrintable(shown));
        QVERIFY2(out.overlayGone, qPrintable(shown));
        QVERIFY2(out.usable, qPrintable(shown));
        QVERIFY2(out.done == expected, qPrintable(shown));
        if (!expected) {
            // The failure said, never the success text.
            QVERIFY2(!out.message.isEmpty(), qPrintable(shown));
            QVERIFY2(out.successMessage.isEmpty() || out.message != out.successMessage, qPrintable(shown));
        }
    }
};

QTEST_MAIN(TestScreenFaultMatrix)
#include "test_screen_fault_matrix.moc"
