/*
 * Holds the macro being edited and carries the user's actions on to the macro files and the
 * device. Edits change m_macro and emit changed(), while list positions and command texts are
 * worked out by MacroEditing and MacroCommand. Actions that need an answer are coroutines: they
 * wait on m_prompts, then check that the model still exists before they touch a member. Files go
 * through m_store, and flashMacro hands the macro to MacroWrite while m_processing keeps a second
 * write out.
 */
#include "macro/MacroEditorModel.h"

#include "i18n/Translations.h"
#include "macro/MacroCommand.h"
#include "macro/MacroEditing.h"
#include "macro/MacroFile.h"
#include "macro/MacroPrompts.h"
#include "macro/MacroWrite.h"
#include "platform/UserFiles.h"
#include "settings/MessageLine.h"

#include <QPointer>

namespace qv {

namespace {

QString catalogueText(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

// A model that forModel does not know still gets a target, filled with just its name and labels,
// so the editor can be built for it.
MacroTarget targetFor(const QString &model, const QStringList &labels)
{
    if (std::optional<MacroTarget> target = MacroTarget::forModel(model, labels))
        return *target;
    MacroTarget none;
    none.modelId = model;
    none.labels = labels;
    return none;
}

// A whole number, or `otherwise`.
int numberOr(const QString &text, int otherwise)
{
    // toInt also fails on empty, fractional and overflowing text, so "", "12.5" and "99999999999"
    // all give `otherwise`.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : otherwise;
}

} // namespace

// Members are initialised in the order the class declares them, so m_model must be declared before
// m_target and m_store, which read it; by then the parameter `model` has been moved from.
MacroEditorModel::MacroEditorModel(QString portName, QString model, QStringList labels, QString userFolder,
                                   QObject *parent)
    : QObject(parent)
    , m_portName(std::move(portName))
    , m_model(std::move(model))
    , m_target(targetFor(m_model, labels))
    , m_store(MacroStore::folderFor(userFolder.isEmpty() ? currentFolderPath() : userFolder, m_model))
    , m_message(new MessageLine(this))
{
    // Without macro slots m_kinds is not filled here, and addCommand refuses a kind that is not in
    // it.
    if (m_target.macroCount() > 0)
        m_kinds = MacroCommand::kindNames();
    // Passes the line's signal on, which is why textUpdate and failureUpdate emit nothing
    // themselves.
    connect(m_message, &MessageLine::changed, this, &MacroEditorModel::changed);
    loadFiles();
}

MacroEditorModel::~MacroEditorModel() = default;

QString MacroEditorModel::message() const
{
    return m_message->text();
}

void MacroEditorModel::textUpdate(const QString &text)
{
    m_message->show(text);
}

void MacroEditorModel::failureUpdate(const QString &text)
{
    m_message->showFailure(text);
}

void MacroEditorModel::setProcessing(bool processing)
{
    m_processing = processing;
    Q_EMIT changed();
}

// ---- Files

void MacroEditorModel::loadFiles()
{
    // Replaces the list and leaves m_selectedFile alone, so code that uses the position checks it
    // against the list again.
    m_files = m_store.list();
    Q_EMIT changed();
}

void MacroEditorModel::selectFile(int index)
{
    // A position outside the list clears the selection instead of being refused.
    m_selectedFile = index >= 0 && index < m_files.size() ? index : -1;
    Q_EMIT changed();
}

void MacroEditorModel::readMacroFile()
{
    if (m_selectedFile < 0 || m_selectedFile >= m_files.size())
        return;
    const MacroFile::ReadResult read = MacroFile::parse(m_store.read(m_files.at(m_selectedFile)), m_model, m_macro);
    // Both failing statuses return before m_macro is assigned, so the macro in the editor survives
    // a file that cannot be used.
    if (read.status == MacroFile::ReadStatus::WrongDevice) {
        failureUpdate(catalogueText("macro.errDevice"));
        return;
    }
    if (read.status == MacroFile::ReadStatus::Unreadable)
        return;
    m_macro = read.macro;
    // The old position belonged to the replaced command list.
    m_selectedCommand = -1;
    textUpdate(catalogueText("macro.loaded"));
}

// Stores whatever the editor holds now; the check for an empty macro is left to the callers.
bool MacroEditorModel::saveTo(const QString &name)
{
    const FileWrite written = m_store.write(name, MacroFile::format(m_model, m_macro));
    if (written)
        textUpdate(catalogueText("macro.saved"));
    else
        failureUpdate(catalogueText("macro.errSave") + QLatin1Char('\n') + written.cause());
    return written.ok();
}

void MacroEditorModel::saveMacrofile()
{
    if (m_macro.commands.isEmpty()) {
        failureUpdate(catalogueText("macro.errCommand"));
        return;
    }
    // The position is kept across reloads, so it may be past a list that shrank meanwhile.
    if (m_selectedFile < 0 || m_selectedFile >= m_files.size()) {
        failureUpdate(catalogueText("macro.errFile"));
        return;
    }
    saveTo(m_files.at(m_selectedFile));
    loadFiles();
}

void MacroEditorModel::saveMacrofile(int slot)
{
    // The name comes from the slot number, so this overload needs no selected file.
    m_store.write(MacroStore::slotFileName(slot), MacroFile::format(m_model, m_macro));
    loadFiles();
}

QCoro::Task<void> MacroEditorModel::saveAsMacrofile()
{
    // Checked before the question, so nobody types a name for a macro with nothing in it.
    if (m_macro.commands.isEmpty()) {
        failureUpdate(catalogueText("macro.errCommand"));
        co_return;
    }
    if (!m_prompts)
        co_return;
    // The model can be destroyed while the dialog is open. The pointer is then null, and the
    // coroutine must end without touching a member.
    QPointer<MacroEditorModel> self(this);
    const std::optional<QString> name = co_await m_prompts->askText(catalogueText("macro.inputFile"), QString());
    if (!self || !name || name->isEmpty())
        co_return;
    // The typed name is checked before it gets to the store, as it becomes a file name there.
    if (!MacroStore::isSafeName(*name)) {
        failureUpdate(catalogueText("macro.errName"));
        co_return;
    }
    // The macro is read only now, so edits made while the question was open are saved too.
    saveTo(*name);
    loadFiles();
}

QCoro::Task<void> MacroEditorModel::deleteMacrofile()
{
    if (m_selectedFile < 0 || m_selectedFile >= m_files.size()) {
        failureUpdate(catalogueText("macro.errFile"));
        co_return;
    }
    if (!m_prompts)
        co_return;
    QPointer<MacroEditorModel> self(this);
    // The name is kept rather than the position, because the list may be reloaded while the
    // question is open; the position is looked up again after the removal.
    const QString name = m_files.at(m_selectedFile);
    const bool confirmed = co_await m_prompts->confirm(Translations::text(QStringLiteral("dialogDelete")));
    if (!self || !confirmed)
        co_return;
    if (m_store.remove(name)) {
        const int at = int(m_files.indexOf(name));
        if (at >= 0) {
            // The entry is taken out by hand so that the new selection follows from the shortened
            // list: removing position 2 of 3 leaves two files and selects 1. The reload below does
            // not touch the selection.
            m_files.removeAt(at);
            m_selectedFile = MacroEditing::selectionAfterRemoval(at, int(m_files.size()));
        }
        textUpdate(catalogueText("macro.deleted"));
    }
    loadFiles();
}

// ---- Commands

void MacroEditorModel::selectCommand(int index)
{
    m_selectedCommand = index >= 0 && index < m_macro.commands.size() ? index : -1;
    Q_EMIT changed();
}

void MacroEditorModel::place(const QString &command)
{
    // With command 1 of 4 selected, "Below" inserts at 2 and "Above" at 1. The selected position
    // is not moved, so after "Above" it points at the new command.
    const int at = MacroEditing::insertIndex(m_selectedCommand, m_addPosition, int(m_macro.commands.size()));
    m_macro.commands.insert(at, command);
    Q_EMIT changed();
}

QString MacroEditorModel::waitTitle(const QString &kind) const
{
    // Position 3 is "Wait msec" and ties this to the order of kindNames(). Every other kind gets
    // the title for seconds, so call it for wait kinds only.
    return kind == MacroCommand::kindNames().at(3) ? catalogueText("macro.inputTimemSec") : catalogueText("macro.inputTimeSec");
}

QString MacroEditorModel::macroNumberTitle() const
{
    return Translations::text(QStringLiteral("macro.inputMacroNum"), qint64(slotCount()));
}

// Asks for the value that suits the kind and places the command. A missing answer is treated as
// empty text, which yields no command in any of the branches. The kind is taken by value because
// the coroutine may outlive the caller's string.
QCoro::Task<void> MacroEditorModel::addCommand(QString kind)
{
    if (!m_prompts || !m_kinds.contains(kind))
        co_return;
    QPointer<MacroEditorModel> self(this);
    if (MacroCommand::isKeyKind(kind)) {
        const std::optional<QString> picked = co_await m_prompts->pickKey(QString());
        if (!self)
            co_return;
        const QString command = MacroCommand::fromKeyPick(kind, picked.value_or(QString()));
        if (!command.isEmpty())
            place(command);
    } else if (MacroCommand::isWaitKind(kind)) {
        const std::optional<QString> answer = co_await m_prompts->askText(waitTitle(kind), QStringLiteral("0"));
        if (!self)
            co_return;
        // The offered "0" adds nothing when it is accepted unchanged, since only waits above 0 are
        // placed.
        const int wait = numberOr(answer.value_or(QString()), 0);
        if (wait > 0)
            place(MacroCommand::join(kind, QString::number(wait)));
    } else {
        const std::optional<QString> answer = co_await m_prompts->askText(macroNumberTitle(), QStringLiteral("1"));
        if (!self)
            co_return;
        // macroNumber gives 0 for an answer it refuses, so the condition is also the range check:
        // "2" becomes "Macro => Macro.2" when there are at least two slots.
        if (const int number = MacroCommand::macroNumber(answer.value_or(QString()), slotCount()))
            place(MacroCommand::join(kind, MacroCommand::MacroLabelPrefix + QString::number(number)));
    }
}

QCoro::Task<void> MacroEditorModel::editCommand(int index)
{
    // Also checks the index: one outside the list leaves m_selectedCommand at -1, and the next
    // line returns.
    selectCommand(index);
    if (!m_prompts || m_selectedCommand < 0)
        co_return;
    QPointer<MacroEditorModel> self(this);
    // A copy, not a reference: it is compared with the list after the answer, when the list may
    // have changed.
    const QString old = m_macro.commands.at(m_selectedCommand);
    const MacroCommand::Parts parts = MacroCommand::split(old);
    QString replacement;
    if (MacroCommand::isKeyKind(parts.kind)) {
        const std::optional<QString> picked = co_await m_prompts->pickKey(parts.value);
        replacement = MacroCommand::fromKeyPick(parts.kind, picked.value_or(QString()));
    } else if (MacroCommand::isWaitKind(parts.kind)) {
        const std::optional<QString> answer = co_await m_prompts->askText(waitTitle(parts.kind), parts.value);
        // An answer that is no number falls back on the present wait, so cancelling on "Wait msec
        // => 500" writes the same 500 back.
        const int wait = numberOr(answer.value_or(QString()), numberOr(parts.value, 0));
        if (wait > 0)
            replacement = MacroCommand::join(parts.kind, QString::number(wait));
    } else if (MacroCommand::isMacroKind(parts.kind)) {
        const std::optional<QString> answer = co_await m_prompts->askText(macroNumberTitle(), parts.value);
        if (const int number = MacroCommand::macroNumber(answer.value_or(QString()), slotCount()))
            replacement = MacroCommand::join(parts.kind, MacroCommand::MacroLabelPrefix + QString::number(number));
    }
    // The list may have changed while the question was open: replace only the command asked about.
    if (!self || replacement.isEmpty() || m_macro.commands.value(index) != old)
        co_return;
    // The index is in range here: value() gives "" past the end, and an empty command never gets a
    // replacement.
    m_macro.commands[index] = replacement;
    Q_EMIT changed();
}

QCoro::Task<void> MacroEditorModel::deleteCommand()
{
    if (m_selectedCommand < 0 || m_selectedCommand >= m_macro.commands.size()) {
        failureUpdate(catalogueText("macro.errSelectCommand"));
        co_return;
    }
    if (!m_prompts)
        co_return;
    QPointer<MacroEditorModel> self(this);
    // Held apart from m_selectedCommand, which may change while the question is open; the range is
    // checked again after the answer.
    const int at = m_selectedCommand;
    const bool confirmed = co_await m_prompts->confirm(Translations::text(QStringLiteral("dialogDelete")));
    if (!self || !confirmed || at >= m_macro.commands.size())
        co_return;
    m_macro.commands.removeAt(at);
    // Removing position 0 of 3 keeps 0 selected, now the next command; removing position 2 selects
    // 1; removing the only command gives -1.
    m_selectedCommand = MacroEditing::selectionAfterRemoval(at, int(m_macro.commands.size()));
    Q_EMIT changed();
}

void MacroEditorModel::moveCommand(int from, int to)
{
    // `to` may equal the number of commands, which drops the command at the end. A refused move
    // emits nothing.
    if (MacroEditing::move(m_macro.commands, from, to))
        Q_EMIT changed();
}

// ---- Fields

void MacroEditorModel::setIteration(int iteration)
{
    m_macro.iteration = iteration;
    Q_EMIT changed();
}

void MacroEditorModel::setWriteKeyWait(int wait)
{
    m_macro.writeKeyWait = wait;
    Q_EMIT changed();
}

void MacroEditorModel::changeIterationMode(const QString &name)
{
    // Any name other than the first one counts as "Alternate".
    m_macro.macroMode = name == MacroCommand::iterationMode().at(0) ? 0 : 1;
    Q_EMIT changed();
}

void MacroEditorModel::changeAddPosition(const QString &name)
{
    // Stores the 0 or 1 that insertIndex expects; any name but "Below" means above.
    m_addPosition = name == MacroCommand::positionAdding().at(0) ? 0 : 1;
    Q_EMIT changed();
}

// ---- Writing

QCoro::Task<void> MacroEditorModel::flashMacro(QString slotText)
{
    // Lets one write run at a time for this model; a second request ends here without a message.
    if (m_processing)
        co_return;
    QPointer<MacroEditorModel> self(this);
    const int slot = numberOr(slotText, 0);
    // Writing over a macro cannot be taken back: ask before anything is sent (a write that would
    // be refused asks nothing).
    if (MacroWrite::isSlot(m_target, slot) && m_store.hasSlotFile(slot) && !MacroWrite::refusal(m_macro, m_target)) {
        if (!m_prompts)
            co_return;
        const bool confirmed = co_await m_prompts->confirm(Translations::text(QStringLiteral("macro.confirmOverwrite"), qint64(slot)));
        // m_processing is checked again because another call may have started writing while this
        // question was open. Nothing suspends between this check and setProcessing(true), so two
        // calls cannot both get past it.
        if (!self || !confirmed || m_processing)
            co_return;
    }
    setProcessing(true);
    // Captures the guarded pointer instead of `this`, so progress reported after the model is gone
    // is dropped.
    auto onProgress = [self](int done, int total) {
        if (self)
            Q_EMIT self->progress(done, total);
    };
    const MacroWrite::Result result =
        co_await MacroWrite::write(m_portName, m_macro, m_target, slot, m_store, onProgress);
    if (!self)
        co_return;
    // Done before the outcomes are told apart, so a refused or failed write also makes way for the
    // next one.
    setProcessing(false);
    if (!result.message.isEmpty() && result.outcome == MacroWrite::Outcome::Written)
        textUpdate(result.message);
    else if (!result.message.isEmpty())
        failureUpdate(result.message);
    // The write was handed the store as well, so the folder is listed again once it has succeeded.
    if (result.outcome == MacroWrite::Outcome::Written)
        loadFiles();
}

} // namespace qv
