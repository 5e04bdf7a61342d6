/*
 * Shows a macro in four columns and passes the user's actions to MacroEditorModel, which holds the
 * state. Control runs in a circle: a widget calls the model, the model emits changed, and refresh
 * copies the model's state back into the widgets. Those writes must not look like user input, so
 * the lists are updated with their signals blocked and the number fields listen to textEdited
 * only. In the other direction the model asks its questions through confirm, askText and pickKey,
 * coroutines that wait for a dialog or for the key selection screen.
 */
#include "macro/MacroEditor.h"

#include "catalog/ModelCatalog.h"
#include "common/ColorButton.h"
#include "common/DeviceGoneNotice.h"
#include "common/DialogUtils.h"
#include "common/DialogUtilsGeneral.h"
#include "common/DropdownItem.h"
#include "common/MessageText.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/ChoiceLabels.h"
#include "i18n/Translations.h"
#include "keys/KeyCatalog.h"
#include "keyselection/KeySelection.h"
#include "macro/Macro.h"
#include "macro/MacroCommand.h"
#include "macro/MacroEditorColumns.h"
#include "macro/MacroEditorModel.h"
#include "settings/MessageLine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

namespace C = MacroEditorColumns;

namespace {

constexpr int SlotsPerRow = 10;
// The iteration field says this in every language.

int codeSpaceOf(const QString &model)
{
    // A model that the catalogue does not know gets code space 0.
    const ModelDescription *description = ModelCatalog::find(model);
    return description ? int(description->codeSpace) : 0;
}

// What the key selection screen needs when no settings screen passed its params.
QMap<QString, int> paramsFor(const QString &model, QMap<QString, int> params)
{
    // Only missing entries are filled in; values handed over by the caller stay. The layout falls
    // back to 0 and the code space to that of the model.
    if (!params.contains(QStringLiteral("keyboard")))
        params.insert(QStringLiteral("keyboard"), 0);
    if (!params.contains(QStringLiteral("keyboardLength")))
        params.insert(QStringLiteral("keyboardLength"), codeSpaceOf(model));
    return params;
}

QStringList labelsFor(const QString &model, const QStringList &labels, const QMap<QString, int> &params)
{
    // A list from the caller is used as it is. Only an empty one is replaced, by the catalogue's
    // labels for the layout in `params`.
    if (!labels.isEmpty())
        return labels;
    return KeyCatalog::labels(params.value(QStringLiteral("keyboard")), codeSpaceOf(model));
}

// The whole text has to be a number that fits an int: " 12 " gives 12, while "", "1.5", "12a" and
// a number too large for an int give nothing.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Shows `items` in `list` with `selected` highlighted, without firing its selection handlers.
void showItems(QListWidget *list, const QStringList &items, int selected)
{
    // Without the blocker, clearing the list or setting its row would emit currentRowChanged and
    // reach the model as if the user had chosen another row.
    const QSignalBlocker blocker(list);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // The items are replaced only if a text or the order differs, so an ordinary refresh leaves
    // them in place. After a drag that the model did not follow exactly, the texts differ and the
    // model's order is restored.
    if (shown != items) {
        list->clear();
        list->addItems(items);
    }
    list->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    // A negative row means that nothing is selected, so the highlight is removed as well.
    if (selected < 0)
        list->clearSelection();
}

} // namespace

// The labels are worked out from the constructor's arguments, not from m_params, so they do not
// depend on that member being ready. m_editor does read m_labels, which therefore has to be
// declared before it, since members are initialised in the order of their declaration.
MacroEditor::MacroEditor(const QString &portName, const QString &model, const QStringList &labels,
                         const QMap<QString, int> &params, QWidget *parent)
    : BaseFrame(parent)
    , m_labels(labelsFor(model, labels, paramsFor(model, params)))
    , m_params(paramsFor(model, params))
    , m_editor(new MacroEditorModel(portName, model, m_labels, QString(), this))
{
    setObjectName(QStringLiteral("macroEditor"));
    // Makes this screen the one that answers the model's questions, by way of the three coroutines
    // at the end.
    m_editor->setPrompts(this);
    setContent(buildBody());
    m_overlay = new OverlayLoading(this);
    // Connected once the body and the overlay exist, because refresh uses both without checking
    // them.
    connect(m_editor, &MacroEditorModel::changed, this, &MacroEditor::refresh);
    connect(m_editor, &MacroEditorModel::progress, m_overlay, &OverlayLoading::setProgress);
    retranslate();
    refresh();
}

MacroEditor::~MacroEditor() = default;

QWidget *MacroEditor::buildBody()
{
    auto *body = new QWidget;
    // The column widths add up to less than the window's smallest width (1200), so nothing
    // needs sideways scrolling; the files column is as wide as its Japanese hint.
    auto *row = new QHBoxLayout(body);
    // The cards of 220, 210, 260 and 410 make 1100; three gaps of 16 and two margins of 20 bring
    // it to 1188.
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->addWidget(buildFilesColumn(), 0, Qt::AlignTop);
    row->addWidget(buildKindsColumn(), 0, Qt::AlignTop);
    row->addWidget(buildCommandsColumn(), 0, Qt::AlignTop);
    row->addWidget(buildSettingsColumn(), 0, Qt::AlignTop);
    // Takes up the spare width on the right, so the columns keep their own widths in a larger
    // window.
    row->addStretch(1);
    return body;
}

QWidget *MacroEditor::buildFilesColumn()
{
    QVBoxLayout *column = nullptr;
    QWidget *card = C::card(QStringLiteral("filesColumn"), 220, &column);
    column->addWidget(C::heading(QStringLiteral("macro.files"), card));
    column->addWidget(C::hint(QStringLiteral("macro.loadConfig"), card));
    m_files = C::listBox(QStringLiteral("fileList"), card);
    column->addWidget(m_files);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    ColorButton *save = C::button(QStringLiteral("saveButton"), QStringLiteral("save"), card);
    ColorButton *saveAs = C::button(QStringLiteral("saveAsButton"), QStringLiteral("saveAs"), card);
    ColorButton *remove = C::button(QStringLiteral("deleteButton"), QStringLiteral("delete"), card);
    remove->setColor(Theme::errorRed);
    buttons->addWidget(save);
    buttons->addWidget(saveAs);
    buttons->addWidget(remove);
    column->addLayout(buttons);

    // Also fires with -1 when no row is current, so selectFile has to cope with that.
    connect(m_files, &QListWidget::currentRowChanged, m_editor, &MacroEditorModel::selectFile);
    connect(m_files, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // readMacroFile takes no argument, so the model is told the row first.
        m_editor->selectFile(m_files->row(item));
        m_editor->readMacroFile();
    });
    connect(save, &QPushButton::clicked, this, [this] { m_editor->saveMacrofile(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { m_editor->saveAsMacrofile(); });
    connect(remove, &QPushButton::clicked, this, [this] { m_editor->deleteMacrofile(); });
    return card;
}

QWidget *MacroEditor::buildKindsColumn()
{
    QVBoxLayout *column = nullptr;
    QWidget *card = C::card(QStringLiteral("kindsColumn"), 210, &column);
    column->addWidget(C::heading(QStringLiteral("macro.commands"), card));
    column->addWidget(C::hint(QStringLiteral("macro.addCommand"), card));
    m_kinds = C::listBox(QStringLiteral("kindList"), card);
    // Each kind shows in the current language; the item keeps the kind itself.
    for (const QString &kind : m_editor->kinds()) {
        // Passing the list as parent adds the item to it and lets the list own it.
        auto *item = new QListWidgetItem(choiceLabel(kind), m_kinds);
        item->setData(Qt::UserRole, kind);
    }
    column->addWidget(m_kinds);
    column->addSpacing(6);
    column->addWidget(C::label(QStringLiteral("macro.addPosition"), QString(), card));
    // The dropdown reports the chosen text, whereas refresh turns the model's position number back
    // into a text by its index in positionAdding. That list must not be empty, as its first entry
    // is the starting choice.
    m_position = new DropdownItem([this](const QString &, const QString &name) { m_editor->changeAddPosition(name); },
                                  QStringLiteral("position"), MacroCommand::positionAdding(),
                                  MacroCommand::positionAdding().at(0), true, card);
    m_position->setObjectName(QStringLiteral("dropdown_position"));
    column->addWidget(m_position);

    // Sends the kind stored in the item, not the text shown, which changes with the language.
    connect(m_kinds, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { m_editor->addCommand(item->data(Qt::UserRole).toString()); });
    return card;
}

QWidget *MacroEditor::buildCommandsColumn()
{
    QVBoxLayout *column = nullptr;
    QWidget *card = C::card(QStringLiteral("commandsColumn"), 260, &column);
    column->addWidget(C::heading(QStringLiteral("macro.config"), card));
    m_commandCount = new TN(QString(), 12, QFont::Medium, Theme::mutedText, card);
    m_commandCount->setObjectName(QStringLiteral("commandCount"));
    column->addWidget(m_commandCount);
    m_commands = C::listBox(QStringLiteral("commandList"), card);
    // Rows can be dragged within this list only. The move arrives as rowsMoved, whose target
    // counts the rows as they were before it: row 0 dropped below row 2 comes as from 0, to 3.
    m_commands->setDragDropMode(QAbstractItemView::InternalMove);
    m_commands->setDefaultDropAction(Qt::MoveAction);
    column->addWidget(m_commands);
    ColorButton *remove = C::button(QStringLiteral("deleteCommandButton"), QStringLiteral("macro.deleteCommand"), card);
    remove->setColor(Theme::errorRed);
    column->addWidget(remove);

    connect(m_commands, &QListWidget::currentRowChanged, m_editor, &MacroEditorModel::selectCommand);
    connect(m_commands, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { m_editor->editCommand(m_commands->row(item)); });
    // The list has already moved the row; the editor applies its own rule, and the redraw that
    // follows shows the editor's order. Queued: the list must finish its move first.
    connect(
        m_commands->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex &, int from, int, const QModelIndex &, int to) { m_editor->moveCommand(from, to); },
        Qt::QueuedConnection);
    connect(remove, &QPushButton::clicked, this, [this] { m_editor->deleteCommand(); });
    return card;
}

QWidget *MacroEditor::buildSettingsColumn()
{
    QVBoxLayout *column = nullptr;
    QWidget *card = C::card(QStringLiteral("settingsColumn"), 410, &column);
    column->addWidget(C::label(QStringLiteral("macro.iteration"), QStringLiteral(" :"), card));
    m_iteration = C::numberField(QStringLiteral("iterationField"), card);
    // Remembers which number the field stands for; refresh compares it with the model's to tell a
    // loaded value from one that was typed.
    m_shownIteration = m_editor->iteration();
    m_iteration->setText(QString::number(m_shownIteration));
    column->addWidget(m_iteration);
    m_iterationError = C::fieldError(QStringLiteral("iterationError"), card);
    column->addWidget(m_iterationError);
    column->addWidget(C::hint(QStringLiteral("macro.zeroIteration"), card));
    column->addSpacing(6);

    column->addWidget(C::label(QStringLiteral("macro.mode"), QStringLiteral(" :"), card));
    // The model's mode is an index into iterationMode; value() gives an empty text instead of
    // failing if the index is outside the list.
    m_mode = new DropdownItem([this](const QString &, const QString &name) { m_editor->changeIterationMode(name); },
                              QStringLiteral("mode"), MacroCommand::iterationMode(),
                              MacroCommand::iterationMode().value(m_editor->macroMode()), true, card);
    m_mode->setObjectName(QStringLiteral("dropdown_mode"));
    column->addWidget(m_mode);
    column->addSpacing(6);

    // Label, field and error share one container, so the whole row is shown or hidden at once.
    // This is decided here and not changed by refresh.
    m_releaseWaitRow = new QWidget(card);
    auto *waitColumn = new QVBoxLayout(m_releaseWaitRow);
    waitColumn->setContentsMargins(0, 0, 0, 0);
    waitColumn->setSpacing(6);
    waitColumn->addWidget(C::label(QStringLiteral("macro.waitTime"), QStringLiteral(" :"), m_releaseWaitRow));
    m_releaseWait = C::numberField(QStringLiteral("releaseWaitField"), m_releaseWaitRow);
    m_releaseWait->setText(QString::number(m_editor->writeKeyWait()));
    waitColumn->addWidget(m_releaseWait);
    m_releaseWaitError = C::fieldError(QStringLiteral("releaseWaitError"), m_releaseWaitRow);
    waitColumn->addWidget(m_releaseWaitError);
    m_releaseWaitRow->setVisible(m_editor->hasReleaseWait());
    column->addWidget(m_releaseWaitRow);
    column->addSpacing(10);

    column->addWidget(C::heading(QStringLiteral("macro.write"), card));
    auto *gone = new DeviceGoneNotice(m_editor->portName(), m_editor->model(), card);
    column->addWidget(gone);
    auto *slotGrid = new QGridLayout;
    slotGrid->setHorizontalSpacing(4);
    slotGrid->setVerticalSpacing(6);
    // Slots count from 1 and grid cells from 0: slot 1 goes to row 0, column 0, slot 10 to row 0,
    // column 9, and slot 11 to row 1, column 0.
    for (int slot = 1; slot <= m_editor->slotCount(); ++slot) {
        ColorButton *button = C::slotButton(slot, card);
        gone->guard(button);
        slotGrid->addWidget(button, (slot - 1) / SlotsPerRow, (slot - 1) % SlotsPerRow);
        // The slot number is captured by value, so each button keeps its own after the loop has
        // moved on.
        connect(button, &QPushButton::clicked, this, [this, slot] { m_editor->flashMacro(QString::number(slot)); });
    }
    column->addLayout(slotGrid);
    column->addSpacing(6);

    m_messageLabel = makeMessageText(14, 3, card, m_editor->messageLine());
    column->addWidget(m_messageLabel);

    ColorButton *back = C::button(QStringLiteral("backHomeButton"), QStringLiteral("backHome"), card);
    back->setColor(Theme::cancelGrey);
    column->addWidget(back);

    // textEdited reports typing only. With textChanged, the setText calls in refresh and here
    // would come back as edits.
    connect(m_iteration, &QLineEdit::textEdited, this, &MacroEditor::onIterationEdited);
    connect(m_releaseWait, &QLineEdit::textEdited, this, &MacroEditor::onReleaseWaitEdited);
    // The screen closes without a result.
    connect(back, &QPushButton::clicked, this, [this] { finish(); });
    return card;
}

// A text that is no number shows the error and leaves the model at the last good value: after
// "12", emptying the field keeps 12.
void MacroEditor::onIterationEdited(const QString &text)
{
    const std::optional<int> value = wholeNumber(text);
    m_iterationError->setVisible(!value);
    if (!value)
        return;
    // Set before the model is told. If that leads to a refresh, the numbers already agree and the
    // field is not rewritten under the cursor; a typed "05" stays "05" while the model holds 5.
    m_shownIteration = *value;
    m_editor->setIteration(*value);
}

// Works like the iteration field but needs no remembered number, because refresh does not write to
// this field.
void MacroEditor::onReleaseWaitEdited(const QString &text)
{
    const std::optional<int> value = wholeNumber(text);
    m_releaseWaitError->setVisible(!value);
    if (value)
        m_editor->setWriteKeyWait(*value);
}

// Also run by the constructor, after buildBody, since most widgets here are used unchecked.
void MacroEditor::retranslate()
{
    setTitle(Translations::text(QStringLiteral("macro.title")));
    C::retranslateTexts(this);
    m_position->setCaption(Translations::text(QStringLiteral("macro.addPosition")));
    m_files->setAccessibleName(Translations::text(QStringLiteral("macro.files")));
    m_kinds->setAccessibleName(Translations::text(QStringLiteral("macro.commands")));
    m_commands->setAccessibleName(Translations::text(QStringLiteral("macro.config")));
    m_iteration->setAccessibleName(Translations::text(QStringLiteral("macro.iteration")));
    m_releaseWait->setAccessibleName(Translations::text(QStringLiteral("macro.waitTime")));
    m_mode->setCaption(Translations::text(QStringLiteral("macro.mode")));
    // Only the text of each item is replaced, from the kind stored in it, so the order and the
    // current row stay.
    for (int i = 0; m_kinds && i < m_kinds->count(); ++i)
        m_kinds->item(i)->setText(choiceLabel(m_kinds->item(i)->data(Qt::UserRole).toString()));
    m_iterationError->setText(Translations::text(QStringLiteral("macro.enterNumber")));
    m_releaseWaitError->setText(Translations::text(QStringLiteral("macro.enterNumber")));
    // Comes last to rebuild what refresh composes itself, such as the translated command count.
    refresh();
}

// Runs after every change the model reports, also while it is working, so each step has to be
// harmless when nothing is different.
void MacroEditor::refresh()
{
    showItems(m_files, m_editor->files(), m_editor->selectedFile());
    showItems(m_commands, m_editor->commands(), m_editor->selectedCommand());
    const int count = int(m_editor->commands().size());
    m_commandCount->setText(Translations::text(QStringLiteral("macro.commandCount"), qint64(count)));
    // The limit itself is still allowed: the count turns red from MaxCommands + 1 on.
    m_commandCount->setColor(count > Macro::MaxCommands ? Theme::errorRed : Theme::mutedText);
    m_mode->setSelected(MacroCommand::iterationMode().value(m_editor->macroMode()));
    m_position->setSelected(MacroCommand::positionAdding().value(m_editor->addPosition()));
    // A loaded file brings its iteration; a bad value being typed stays until then.
    if (m_editor->iteration() != m_shownIteration) {
        // Example: the model holds 3 and the field has been emptied, so both numbers are 3 and the
        // field is left alone. A file with 5 then makes them differ, and the field shows 5 without
        // the error.
        m_shownIteration = m_editor->iteration();
        m_iteration->setText(QString::number(m_shownIteration));
        m_iterationError->hide();
    }
    showMessage(m_messageLabel, *m_editor->messageLine());
    // Acts only when work starts or ends. Resetting on every refresh would throw the progress
    // display back to zero in the middle of a run.
    if (m_editor->processing() != m_overlay->isLoading()) {
        // Clears the figures of the last run before the overlay appears.
        m_overlay->setProgress(0, 0);
        m_overlay->setLoading(m_editor->processing());
    }
}

// ---- The editor's questions

QCoro::Task<bool> MacroEditor::confirm(QString message)
{
    // The text is taken by value, so the coroutine keeps its own copy during the wait and does not
    // depend on the caller's string.
    const std::optional<bool> answer = co_await DialogUtilsGeneral::showEditingDialog(this, message);
    // A dialog closed without an answer counts as no.
    co_return answer.value_or(false);
}

QCoro::Task<std::optional<QString>> MacroEditor::askText(QString title, QString startText)
{
    // An empty optional is passed on as it is, so the model can tell a cancelled dialog from an
    // empty text.
    co_return co_await DialogUtils::showEditingDialog(this, title, startText);
}

QCoro::Task<std::optional<QString>> MacroEditor::pickKey(QString current)
{
    // Without a stack there is nowhere to show the selection screen; the model gets the same
    // answer as for Cancel.
    ScreenStack *stack = ScreenStack::of(this);
    if (!stack)
        co_return std::nullopt;
    // A macro command belongs to no slot.
    auto *selection = new KeySelection(KeyAssignment{{}, current}, m_labels, m_params, m_editor->model(), 1);
    // Nothing of this screen is touched after the wait: it may be gone by then.
    const QVariant picked = co_await stack->push(selection);
    // An invalid result is Cancel. Clear followed by OK comes back valid with an empty assignment,
    // so the two must not be treated alike.
    if (!picked.isValid())
        co_return std::nullopt;
    // Only the text is of use here, because the slot was left empty when the screen was opened.
    co_return picked.value<KeyAssignment>().assignment;
}

} // namespace qv
