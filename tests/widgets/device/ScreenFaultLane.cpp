// The lanes of the screen fault matrix (see ScreenFaultLane.h).
#include "ScreenFaultLane.h"

#include "ForeignPortLock.h"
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
#include "stick/StickAdjust.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace qv::test {

namespace {

// Waits, with the event loop turning, until `done()` holds; false after `timeoutMs`.
template<typename Condition>
QCoro::Task<bool> until(Condition done, int timeoutMs)
{
    // The condition is tested before the clock, so one that already holds returns true at once,
    // without giving up control. It is tested again after the last wait too, so a result that
    // lands in the final 20 ms still counts even when the time is over.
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
        // Only the message lines that exist at this call are followed; one created later stays
        // unheard. The watch must therefore be set after the screen is built.
        for (MessageLine *line : root->findChildren<MessageLine *>()) {
            QObject::connect(line, &MessageLine::changed, line, [this, line] {
                // The clearing of a line also arrives as a change, with an empty text. Skipping it
                // keeps last() on the message that was shown.
                if (!line->text().isEmpty())
                    shown.append(line->text());
            });
        }
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
    QStringList shown;
};


// The settings screen of one device with its prompts answered by the test.
struct SettingsScreen
{
    explicit SettingsScreen(const QString &port)
        : window(Model, QStringLiteral("std"), port)
    {
        window.settings()->setPrompts(&prompts);
        messages.watch(window.settings());
        // An operation that has not begun looks just like one that has ended: both are not busy.
        // This flag remembers that work was seen, so idleAfterWork() cannot answer true before the
        // work starts.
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
        // The result sticks once it is true. Later cells on the same screen ask again after
        // startOperation() has emptied the message list, and without the stored answer they would
        // wait for a first message that came long ago.
        readEnded = readEnded || (!messages.shown.isEmpty() && !window.settings()->busy() && !reader->isReading());
        return readEnded;
    }
    bool idleAfterWork() const { return sawBusy && !window.settings()->busy(); }
    void startOperation()
    {
        // Both traces of the previous operation go before the next one is triggered. A leftover
        // message would be taken for the new result, and a leftover sawBusy would end the wait at
        // once.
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
        // The tool needs a screen beneath it, as in the application; usable() then checks that the
        // tool is still the one on top.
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
    // Guarded, because the stack holds the screen and it may go before this struct does.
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

// One device and the cells run on it, one after another.
class Lane : public FaultLane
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

    // The task is kept in the lane so that it lives as long as the work. QCoro tasks start
    // eagerly: run() has already gone as far as its first suspension when this returns.
    void start() override { m_task.emplace(run()); }
    bool finished() const override { return m_finished; }
    const QHash<QString, Outcome> &results() const override { return m_results; }

private:
    QCoro::Task<void> run()
    {
        // A device that failed to start does not end the lane early: each operation still gets an
        // entry in m_results, with the error as its note.
        QString error;
        const bool started = startDevice(error);
        for (const Operation *op : std::as_const(m_ops)) {
            const Operation &operation = *op;
            const QString key = cellKey(m_row, operation);
            Outcome out;
            // Counted anew for each cell, so a command the other device received in an earlier
            // cell is not blamed on this one.
            const qsizetype otherHeard = m_other ? m_other->receivedCommands().size() : 0;
            if (started)
                co_await runCell(operation, key, out);
            else
                out.notes = QStringLiteral("the simulator did not start: ") + error;
            if (m_other) {
                // The device that took the name may be asked, never written.
                static const QRegularExpression question(
                    QStringLiteral("^(ready;|version;?|keyboard|direction;|[xy]STK;|read[12]00;)$"));
                // Only what arrived during this cell is looked at. The pattern covers the whole
                // command: "read100;" is a question and is dropped, while "100213;" does not match
                // and stays in the list as a write.
                QStringList written = m_other->receivedCommands().mid(otherHeard);
                written.removeIf([](const QString &command) { return question.match(command).hasMatch(); });
                if (!written.isEmpty())
                    out.notes += QStringLiteral("the swapped-in device got: ") + written.join(u' ');
            }
            m_results.insert(key, out);
        }
        // The screen goes first, while the port and device it uses still exist. The held
        // descriptor is closed last, so the port's number is not released while anything of this
        // lane could still use the name.
        m_settings.reset();
        m_otherProgram.reset();
        m_other.reset();
        m_sim.reset();
        if (m_heldPort >= 0)
            ::close(m_heldPort);
        // Set after everything is released: runLanes() takes it as the sign that another lane may
        // start.
        m_finished = true;
    }

    bool startDevice(QString &error)
    {
        // The missing name is the starting value, and a row without a port keeps it. Such a row
        // counts as started although m_sim stays null, which is why the cells test m_sim before
        // asking what it received.
        m_port = missingPortName();
        if (m_row.fault == DeviceFault::NoPort)
            return true;
        // One simulator serves all cells of the lane, so the point at which it vanishes comes from
        // the first operation alone. Apart from rows without a port, the operation list must not
        // be empty.
        const Operation &first = *m_ops.first();
        // The device runs the image's version, so a flash is complete once it answers again.
        m_sim = std::make_unique<SimDevice>(Model, faultSimArguments(m_row.fault, first.vanishAfterBytes, first.vanishAfterCommands)
                                                       + QStringList{QStringLiteral("--version"), QStringLiteral("31")});
        if (!m_sim->start()) {
            error = m_sim->errorText();
            return false;
        }
        m_port = m_sim->portName();
        // Held open, the port's number stays taken after the device vanished, so another lane's
        // simulator cannot come up under the same name and take this lane's writes.
        m_heldPort = ::open(QFile::encodeName(m_port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // This has to follow the open above: a descriptor already open keeps working when the
        // file's permissions are taken away, but a later open could be refused.
        if (m_row.fault == DeviceFault::NoPermission)
            QFile::setPermissions(m_port, QFileDevice::Permissions());
        if (m_row.fault == DeviceFault::BusyPort) {
            m_otherProgram = std::make_unique<ForeignPortLock>();
            if (!m_otherProgram->take(m_port)) {
                error = QStringLiteral("cannot take the port's lock");
                return false;
            }
        }
        if (m_row.fault == DeviceFault::SwappedDevice) {
            // The screens get a name of the port that the test can hand to another device.
            m_other = std::make_unique<SimDevice>(swappedModel());
            // The second device runs before any cell starts, so the swap itself is no more than
            // pointing a link elsewhere.
            if (!m_other->start()) {
                error = m_other->errorText();
                return false;
            }
            // The lane's number keeps the links apart: lane 3 uses ttyLane3 in the scratch folder.
            // A link left from before is removed first, as QFile::link() does not replace an
            // existing file.
            const QString link = m_scratch + QStringLiteral("/ttyLane%1").arg(m_number);
            QFile::remove(link);
            if (!QFile::link(m_port, link)) {
                error = QStringLiteral("cannot make ") + link;
                return false;
            }
            m_port = link;
        }
        return true;
    }

    // Swapped device: the Kiro's port name goes to the Ravo once the screen has read the Kiro.
    void handOverPort()
    {
        // Does nothing for other faults or once the swap is made, so each cell can call it. m_port
        // keeps its text; only the target of the link changes. If the new link cannot be made the
        // flag stays false and the next cell tries again.
        if (m_row.fault != DeviceFault::SwappedDevice || m_handedOver)
            return;
        QFile::remove(m_port);
        m_handedOver = QFile::link(m_other->portName(), m_port);
    }

    // Runs one cell and fills `out`. The references stay valid because run() owns or holds what
    // they refer to and is suspended until this ends. Settings operations share m_settings from
    // cell to cell; each tool operation builds a window of its own and drops it at the end.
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
            // For the read itself the wait above was the whole operation. The success message
            // alone is not enough: the screen must also hold key texts.
            if (op.op == Op::Read) {
                out.ended = read;
                out.message = s->messages.last();
                out.successMessage = Translations::text(QStringLiteral("main2.keyUpdated"));
                out.done = out.message == out.successMessage && !s->window.settings()->keyTexts().isEmpty();
            } else if (!read) {
                out.notes = QStringLiteral("the screen's first read never ended");
            } else if (op.op != Op::Backup && s->window.settings()->readFailed()) {
                // A screen that could not read its device offers "Read again", not writes: the
                // operation is not there to run, and the notice says why.
                out.ended = true;
                out.done = false;
                out.message = Translations::text(QStringLiteral("main2.notRead"));
                // The refusal is checked from both sides: the clear button must be disabled and
                // the notice visible. Either one missing is noted, even though the cell counts as
                // ended.
                const auto *clear = s->window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"));
                if (clear->isEnabled() || !s->window.visible("unreadNotice"))
                    out.notes = QStringLiteral("writes offered on a screen that was never read");
            } else {
                // The order matters: the screen has read the first device, then the name changes
                // hands, then old traces are wiped, and only then does the clock restart. The
                // elapsed time of a write thus leaves out the opening read.
                handOverPort();
                s->startOperation();
                clock.restart();
                co_await runOnSettings(op, key, out, s);
            }
            out.elapsedMs = clock.elapsed();
            co_await realWaitMs(100); // a late count must not bring the overlay back
            out.overlayGone = !s->window.screen->overlay()->isVisible();
            const auto *clear = s->window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"));
            // Usable: its operations are offered, or (read failed) "Read again" is.
            const auto *readAgain = s->window.screen->findChild<QPushButton *>(QStringLiteral("readAgain"));
            const bool offered = s->window.settings()->readFailed() ? readAgain->isEnabled() : clear->isEnabled();
            out.usable = !s->window.settings()->busy() && s->window.stack.top() == s->window.frame.data() && offered;
            saveGrab(&s->window.stack, grabName(key));
        } else if (op.op == Op::MacroWrite) {
            // A tool screen is built after the swap, unlike the settings screen, so with a swapped
            // device the name already leads to the other one when the tool opens.
            handOverPort();
            co_await runMacroWrite(op, key, out);
        } else if (op.op == Op::Stick) {
            handOverPort();
            co_await runStick(op, key, out);
        } else {
            handOverPort();
            co_await runFlash(op, key, out);
        }
        // The settings branch took its time before its 100 ms settling wait. For the tools the
        // figure also includes building the window and the settling wait in finishTool().
        if (!onSettings)
            out.elapsedMs = clock.elapsed();
    }

    QCoro::Task<void> runOnSettings(const Operation &op, QString key, Outcome &out, SettingsScreen *s)
    {
        const auto idle = [s] { return s->idleAfterWork(); };
        switch (op.op) {
        case Op::KeyWrite: {
            KeyButton *button = s->window.key(QStringLiteral("Right"));
            // The new value must differ from the current one, or a write that never happened would
            // look like a success. A key holding "a" gets "b"; one holding anything else gets "a".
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
            // A key write that works says nothing, so success is the new assignment together with
            // an empty message. Any message counts as a failure.
            out.done = button->assignment() == wanted && out.message.isEmpty();
            co_return;
        }
        case Op::ParamWrite: {
            DropdownItem *mode = s->window.dropdown(QStringLiteral("mode"));
            if (!mode) {
                out.notes = QStringLiteral("no mode selector");
                co_return;
            }
            // Again a value that differs from the present one: "Mouse" becomes "Game", and
            // anything else becomes "Mouse".
            const QString wanted = mode->selected() == QStringLiteral("Mouse") ? QStringLiteral("Game") : QStringLiteral("Mouse");
            const qsizetype before = m_sim ? m_sim->receivedCommands().size() : 0;
            s->window.pick(QStringLiteral("mode"), wanted);
            // A parameter write holds no overlay: it has ended when the device got the cell and
            // "complete;", or a message came.
            const auto written = [&] {
                if (!s->messages.shown.isEmpty())
                    return true;
                const QStringList sent = m_sim ? m_sim->receivedCommands() : QStringList();
                // With 12 commands heard before, the write has ended at 14 or more if the last is
                // "complete;". Without a simulator the list is empty and 0 >= 2 fails, so only a
                // message can end the wait.
                return sent.size() >= before + 2 && sent.last() == QStringLiteral("complete;");
            };
            out.ended = co_await until(written, op.boundMs);
            out.message = s->messages.last();
            // The selector is looked up afresh instead of through `mode`, so the check does not
            // depend on the old widget surviving the write.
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
            // The item's rectangle is in the viewport's coordinates, so the clicks must go to the
            // viewport and not to the list.
            const QPoint at = list->visualItemRect(items.first()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            out.ended = co_await until(idle, op.boundMs);
            out.message = s->messages.last();
            out.successMessage = Translations::text(QStringLiteral("main2.presetLoaded"));
            // The message is backed by content: after this preset, key 1 has to read "z".
            out.done = out.message == out.successMessage && s->window.key(QStringLiteral("1"))->assignment() == QStringLiteral("z");
            co_return;
        }
        case Op::AllKeyClear: {
            // The answer is laid ready before the click, as the prompt may be asked while the
            // click is still being handled.
            s->prompts.confirmAnswer = true;
            s->window.screen->findChild<QPushButton *>(QStringLiteral("allKeyClear"))->click();
            out.ended = co_await until(idle, op.boundMs);
            out.message = s->messages.last();
            const QMap<QString, QString> &texts = s->window.settings()->keyTexts();
            // A cleared key keeps its label and separator with nothing after them: "1 : " passes,
            // "1 : a" does not. The emptiness test comes first because all_of() is true for an
            // empty map, which would make an unread screen look cleared.
            const bool cleared = !texts.isEmpty() && std::all_of(texts.begin(), texts.end(), [](const QString &text) {
                return text.endsWith(QStringLiteral(" : "));
            });
            out.done = out.message.isEmpty() && cleared;
            co_return;
        }
        case Op::Backup: {
            // The cell's key in the name gives each backup its own folder, so a manifest found
            // later belongs to this cell. The name also contains a space, so such paths are
            // exercised.
            const QString folder = m_scratch + QStringLiteral("/backup ") + key;
            s->prompts.folderAnswer = folder;
            s->window.screen->findChild<QPushButton *>(QStringLiteral("backUpDevice"))->click();
            out.ended = co_await until(idle, op.boundMs);
            out.message = s->messages.last();
            out.successMessage = Translations::text(QStringLiteral("backup.saved"), folder);
            const bool kept = QFile::exists(folder + QStringLiteral("/manifest.json"));
            out.done = out.message == out.successMessage && kept;
            // The two must agree in both directions: a manifest without the success message is as
            // wrong as the message without a manifest.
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
        // The file name is padded to two digits while the button name is not: slot 7 is file "07"
        // but button "slot_7".
        const QString slotFile = MacroStore::folderFor(currentFolderPath(), Model) + QStringLiteral("/%1").arg(m_slot, 2, 10, QLatin1Char('0'));
        // A file from an earlier run would pass for a successful write, or for one wrongly kept
        // after a failure.
        QFile::remove(slotFile);
        ToolWindow w(new MacroEditor(m_port, Model));
        MacroEditorModel *editor = static_cast<MacroEditor *>(w.screen.data())->editor();
        bool sawBusy = false;
        // Connected before the slot button is clicked, so even a short spell of processing is
        // seen. Without it the idle test could hold before the write begins.
        QObject::connect(editor, &MacroEditorModel::changed, editor, [&] { sawBusy = sawBusy || editor->processing(); });
        auto *files = w.screen->findChild<QListWidget *>(QStringLiteral("fileList"));
        const QList<QListWidgetItem *> items = files->findItems(QStringLiteral("m"), Qt::MatchExactly);
        if (items.isEmpty()) {
            out.notes = QStringLiteral("macro file not listed");
            co_return;
        }
        Q_EMIT files->itemDoubleClicked(items.first());
        // Looked at straight after the signal, with no wait between: the file has to be read while
        // the signal is being delivered.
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
        // Taken after the window is open, so commands sent while opening are not counted against
        // the calibration.
        const qsizetype before = m_sim ? m_sim->receivedCommands().size() : 0;
        w.button(QStringLiteral("calibrationButton"))->click();
        // No busy flag is latched here; the message is the proof that the calibration ran, and the
        // busy test makes sure it has also finished.
        const auto idle = [&] { return !w.messages.shown.isEmpty() && !screen->busy(); };
        out.ended = co_await until(idle, op.boundMs);
        co_await finishTool(w, key, QStringLiteral("calibrationButton"), out);
        out.successMessage = Translations::text(QStringLiteral("stk.neutralApplied"));
        out.done = out.message == out.successMessage;
        if (!out.done && m_sim) {
            // A refused or failed calibration writes no cell.
            static const QRegularExpression cellWrite(QStringLiteral("^90[23]\\d+;$"));
            // The pattern wants "90", then 2 or 3, then more digits: "9021500;" is a cell write,
            // while "xSTK;" is a question and is left out.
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
        // The counter is shared, so copies of the callback continue the same count and it outlives
        // this function's locals. The first listing is empty and every later one has the boot
        // port, which makes the port look newly arrived.
        auto listed = std::make_shared<int>(0);
        seams.listPorts = [listed, bootPort] { return (*listed)++ == 0 ? QStringList() : QStringList{bootPort}; };
        screen->setBootPortSeams(seams);
        ToolWindow w(screen);
        // Both conditions are needed: the tools must have arrived and the screen must be idle
        // before an image can be chosen.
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
        GeneralDialog *dialog = nullptr;
        // Searches again on each call and resets the pointer first, so `dialog` is either a dialog
        // visible at that moment or null. Hidden dialogs that still exist are passed over.
        const auto shownQuestion = [&] {
            dialog = nullptr;
            for (GeneralDialog *each : w.stack.findChildren<GeneralDialog *>())
                if (each->isVisible())
                    dialog = each;
            return dialog != nullptr;
        };
        // The update asks first, naming the device and the image: yes.
        if (!co_await until(shownQuestion, op.boundMs)) {
            out.notes = QStringLiteral("no question before flashing");
            co_return;
        }
        dialog->okButton()->click();
        // The first question must be gone before the next wait, or that wait would find it still
        // visible and take it for the question about the failed backup.
        co_await until([&] { return !shownQuestion(); }, op.boundMs);
        // A failed backup asks whether to flash anyway: the answer here is no.
        const auto askedOrDone = [&] { return shownQuestion() || !screen->isBusy(); };
        out.ended = co_await until(askedOrDone, op.boundMs);
        QString asked;
        if (dialog && dialog->isVisible()) {
            // The text is read before the click, since the dialog may not survive its answer. The
            // end is then waited for again, because the wait before stopped at the question and
            // not at the end of the update.
            asked = dialogText(dialog);
            saveGrab(&w.stack, grabName(key) + QStringLiteral("-asked"));
            dialog->cancelButton()->click();
            const auto idle = [screen] { return !screen->isBusy(); };
            out.ended = co_await until(idle, op.boundMs);
        }
        co_await finishTool(w, key, QStringLiteral("updateButton"), out);
        // The tool's record is shared by the lanes, so the run is recognised by its port. The list
        // is searched for the whole argument: lane 1's "-P/dev/ttyQVboot1" does not match lane
        // 12's.
        const QString portArgument = QStringLiteral("-P") + bootPort;
        bool flashed = false;
        for (const QStringList &call : recordedCalls(updaterFolder(), QStringLiteral("avrdude")))
            flashed = flashed || call.contains(portArgument);
        out.successMessage = Translations::text(QStringLiteral("firm.completeUpdate"));
        // Decided before the message may be replaced by the question's text below, since it
        // compares the message the screen itself showed.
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
        // Taken before the settling wait, so the outcome keeps the message that ended the
        // operation even if another follows. Callers compare it afterwards, so they set `done`
        // only after this returns.
        out.message = w.messages.last();
        co_await realWaitMs(100); // a late count must not bring the overlay back
        out.overlayGone = !w.overlay()->isLoading();
        out.usable = w.usable(actionButton);
        saveGrab(&w.stack, grabName(key));
    }

    // Held by reference, as the operations are held by pointer: the caller's rows and operations
    // must outlive the lane.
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
    std::unique_ptr<SimDevice> m_other; // the Ravo of the swapped device
    bool m_handedOver = false;
    std::unique_ptr<ForeignPortLock> m_otherProgram;
    QString m_port;
    // Kept between cells so that the opening read is not repeated. Declared after the devices, it
    // is destroyed before them if the lane goes before run() has ended.
    std::unique_ptr<SettingsScreen> m_settings;
};

} // namespace

std::unique_ptr<FaultLane> makeFaultLane(const FaultRow &row, QList<const Operation *> ops, int number, int macroSlot,
                                         QString scratchFolder)
{
    return std::make_unique<Lane>(row, std::move(ops), number, macroSlot, std::move(scratchFolder));
}

bool runLanes(const std::vector<std::unique_ptr<FaultLane>> &lanes, int parallel, int limitMs)
{
    // Also the index of the next lane to start: lanes below it have been started, the others have
    // not.
    size_t started = 0;
    const auto running = [&] {
        // Only started lanes are counted. One still waiting its turn is unfinished as well and
        // would otherwise take up a place.
        return std::count_if(lanes.begin(), lanes.begin() + qsizetype(started), [](const auto &lane) { return !lane->finished(); });
    };
    // One limit for all lanes together, not for each. `parallel` must be at least 1, or no lane
    // would ever start.
    const QDeadlineTimer limit(limitMs);
    while (started < lanes.size() || running() > 0) {
        while (started < lanes.size() && running() < parallel)
            lanes.at(started++)->start();
        // On as soon as one of them has finished, to start the next.
        const auto before = running();
        // With five lanes and three at a time, lanes 0 to 2 start and `before` is 3. When one ends
        // the count drops to 2, the wait returns and lane 3 starts. The wait turns the event loop,
        // which is what lets the lanes' coroutines go on. On false, lanes may still be unfinished.
        if (!QTest::qWaitFor([&] { return running() < before; }, int(limit.remainingTime())))
            return false;
    }
    return true;
}

} // namespace qv::test
