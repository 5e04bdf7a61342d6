/*
 * Assembles the settings screen of one model from its ScreenLayout and ties it to a SettingsModel,
 * which holds the state and does the device work. The constructor builds both columns, connects
 * the signals, fills in texts and state, and only then starts the first read. From there control
 * runs in a loop: a button or shortcut calls the model, the model emits changed(), and refresh()
 * copies the whole state back into the widgets. Key presses and tools take a detour over the
 * ScreenStack that holds this screen. Three conditions decide what may be used: busy, last read
 * failed, and device disconnected; handlers test them again because shortcuts do not depend on a
 * button being enabled.
 */
#include "device/ModelSettingsScreen.h"

#include "catalog/ModelDescription.h"
#include "common/ColorButton.h"
#include "common/MessageText.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "device/DevicePresence.h"
#include "device/DeviceTools.h"
#include "device/DeviceView.h"
#include "device/KeyButton.h"
#include "device/ModePanels.h"
#include "device/ParamPanels.h"
#include "device/PresetBlock.h"
#include "device/ScreenPrompts.h"
#include "i18n/Translations.h"
#include "keyselection/KeySelection.h"
#include "settings/MessageLine.h"
#include "settings/SettingsModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int KeySpacing = 6;

// The Device Menu entries that write the keys or settings the screen shows; the tools (firmware,
// stick, macros) and the backup stay open on a device that could not be read.
bool writesShownChannel(DeviceMenuAction action)
{
    // Used both by refresh() to disable the buttons and by runMenu() to refuse the action, so the
    // two cannot disagree.
    return action == DeviceMenuAction::AllKeyClear || action == DeviceMenuAction::RestoreDevice
           || action == DeviceMenuAction::History;
}
constexpr int SectionSpacing = 16;

// The row has no parent yet; the caller must add it to a layout or set it on a widget, which then
// owns it.
QHBoxLayout *keyRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(KeySpacing);
    return row;
}

} // namespace

// The layout is kept by reference, not copied, so the ScreenLayout passed in must outlive the
// screen.
ModelSettingsScreen::ModelSettingsScreen(const ModelDescription &model, const ScreenLayout &layout,
                                         const QString &variant, const QString &portName, QWidget *parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_variant(variant)
    , m_settings(new SettingsModel(model, portName, this))
    , m_prompts(std::make_unique<ScreenPrompts>(this))
{
    setObjectName(QStringLiteral("modelScreen"));
    setProperty("screenName", model.screenName);
    m_settings->setPrompts(m_prompts.get());

    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(24, 20, 24, 24);
    columns->setSpacing(28);
    // Centred in a wide window rather than left in its top left corner.
    columns->addStretch(1);
    // Both columns must be complete before the first refresh(), which uses the presets, the
    // parameter panels and the history buttons without null tests.
    columns->addWidget(buildLeftColumn(), 0, Qt::AlignTop);
    columns->addWidget(buildRightColumn(), 0, Qt::AlignTop);
    columns->addStretch(1);

    connect(m_settings, &SettingsModel::changed, this, &ModelSettingsScreen::refresh);
    connect(m_settings, &SettingsModel::progress, this, &ModelSettingsScreen::showProgress);
    // The device may be unplugged while the screen is open, and plugged in again.
    auto *presence = new DevicePresence(portName, model.id, nullptr, this);
    connect(presence, &DevicePresence::gone, m_settings, &SettingsModel::disconnectDevice);
    // The device can come back under another port name, so the new one is handed on. The result of
    // the reconnect is not awaited here; the screen learns of it through changed().
    connect(presence, &DevicePresence::back, m_settings,
            [this](const QString &port) { [[maybe_unused]] auto read = m_settings->reconnect(port); });
    // The port is ignored: only the model id is passed on, for the notice that another device is
    // plugged in.
    connect(presence, &DevicePresence::otherModel, m_settings,
            [this](const QString &, const QString &modelId) { m_settings->noteOtherDevice(modelId); });
    retranslate();
    refresh();
    // The first channel is read at once; the read stops if the screen closes first.
    m_settings->start();
}

ModelSettingsScreen::~ModelSettingsScreen()
{
    // The model's work stops with it; nothing may redraw this half-destroyed screen.
    disconnect(m_settings, nullptr, this, nullptr);
    // m_prompts is a member and is destroyed before the child objects of the widget, the model
    // among them. The model has to let go of the pointer first, or it would dangle.
    m_settings->setPrompts(nullptr);
}

// The first read starts in the constructor, so the model may already be busy when the host
// arrives; the refresh() at the end lets the new overlay catch up. A second call replaces the old
// overlay, and the QPointer turns null if the overlay is destroyed elsewhere.
void ModelSettingsScreen::setOverlayHost(QWidget *host)
{
    delete m_overlay;
    m_overlay = new OverlayLoading(host);
    refresh();
}

// The sections are created as children of the screen and move under the column's widget when they
// are added to its layout.
QWidget *ModelSettingsScreen::buildLeftColumn()
{
    auto *left = new QWidget(this);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SectionSpacing);
    column->addWidget(new DeviceView(m_settings->modelId(), m_variant, left));
    m_presets = new PresetBlock(m_settings, left);
    column->addWidget(m_presets);
    column->addWidget(buildHistoryRow());
    column->addWidget(buildDeviceMenu());
    column->addStretch(1);
    return left;
}

// The outer list of the layout holds the rows, each inner list the buttons of one row. Labels stay
// empty until retranslate().
QWidget *ModelSettingsScreen::buildDeviceMenu()
{
    auto *menu = new QWidget(this);
    menu->setObjectName(QStringLiteral("deviceMenu"));
    auto *column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_menuHeading = new TN(QString(), 16, QFont::DemiBold, Theme::nearBlack, menu);
    column->addWidget(m_menuHeading);
    for (const QList<DeviceMenuAction> &actions : m_layout.deviceMenu) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (DeviceMenuAction action : actions) {
            const QColor colour = action == DeviceMenuAction::AllKeyClear ? Theme::errorRed : Theme::panelBlue;
            auto *button = new ColorButton(QString(), colour, menu);
            button->setObjectName(DeviceTools::objectName(action));
            button->setFixedSize(146, 36);
            // The action is captured by value, since the loop variable is gone by the time of a
            // click.
            connect(button, &QPushButton::clicked, this, [this, action] { runMenu(action); });
            // The action is stored with its button because refresh() needs it to decide on
            // enabling and retranslate() to find the label.
            m_menuButtons.append({action, button});
            row->addWidget(button);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    return menu;
}

QWidget *ModelSettingsScreen::buildHistoryRow()
{
    auto *history = new QWidget(this);
    history->setObjectName(QStringLiteral("historyRow"));
    auto *row = new QHBoxLayout(history);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_undo = new ColorButton(QString(), Theme::panelBlue, history);
    m_undo->setObjectName(QStringLiteral("undo"));
    m_redo = new ColorButton(QString(), Theme::panelBlue, history);
    m_redo->setObjectName(QStringLiteral("redo"));
    for (ColorButton *button : {m_undo, m_redo}) {
        button->setFixedSize(146, 36);
        row->addWidget(button);
    }
    row->addStretch(1);
    // Buttons and shortcuts share stepHistory(), so both pass the same checks.
    connect(m_undo, &QPushButton::clicked, this, [this] { stepHistory(true); });
    connect(m_redo, &QPushButton::clicked, this, [this] { stepHistory(false); });
    // Anywhere in the window while this screen shows (the busy overlay may hold the focus);
    // a screen pushed over it hides it, and a hidden screen's shortcuts do not fire.
    auto *undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    undo->setContext(Qt::WindowShortcut);
    connect(undo, &QShortcut::activated, this, [this] { stepHistory(true); });
    auto *redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    redo->setContext(Qt::WindowShortcut);
    connect(redo, &QShortcut::activated, this, [this] { stepHistory(false); });
    return history;
}

// The shortcuts reach this even while the buttons are disabled, so the state is tested here too.
// After a failed read there is no channel content that a step could rightly be applied to.
void ModelSettingsScreen::stepHistory(bool back)
{
    if (m_settings->busy() || m_settings->readFailed())
        return;
    if (back)
        m_settings->undo();
    else
        m_settings->redo();
}

QWidget *ModelSettingsScreen::buildRightColumn()
{
    auto *right = new QWidget(this);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SectionSpacing);
    column->addWidget(buildUnreadNotice());
    m_params = new ParamPanels(m_layout, m_settings, right);
    column->addWidget(m_params);
    column->addWidget(buildMainRows());
    // A layout without a side row leaves m_modePanels null, so every use of it elsewhere is
    // guarded.
    if (!m_layout.sideRow.isEmpty())
        column->addWidget(buildSideRow());
    if (!m_layout.lastRow.isEmpty())
        column->addWidget(buildLastRow());
    m_message = makeMessageText(14, 2, right, m_settings->messageLine());
    column->addWidget(m_message);
    column->addStretch(1);
    return right;
}

// Holds the reason why nothing can be edited and the button to try again. refresh() decides on its
// visibility and showNotice() on its text.
QWidget *ModelSettingsScreen::buildUnreadNotice()
{
    m_unread = new QWidget(this);
    m_unread->setObjectName(QStringLiteral("unreadNotice"));
    auto *row = new QHBoxLayout(m_unread);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_unreadText = new TN(QString(), 14, QFont::DemiBold, Theme::errorRed, m_unread);
    m_unreadText->setWordWrap(true);
    m_unreadText->setMaximumWidth(560);
    row->addWidget(m_unreadText);
    m_readAgain = new ColorButton(QString(), Theme::panelBlue, m_unread);
    m_readAgain->setObjectName(QStringLiteral("readAgain"));
    m_readAgain->setFixedSize(146, 36);
    row->addWidget(m_readAgain, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(m_readAgain, &QPushButton::clicked, this, [this] {
        // Changing to the channel already shown is how a fresh read is requested. Disconnection
        // needs no test here because refresh() hides the button then.
        if (!m_settings->busy())
            m_settings->changeChannel(m_settings->channelText());
    });
    // F5 reads the shown channel again, whether or not the last read failed.
    auto *readKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    readKey->setContext(Qt::WindowShortcut);
    connect(readKey, &QShortcut::activated, this, [this] {
        // The shortcut works without the button being visible, so it has to test for a
        // disconnected device itself.
        if (!m_settings->busy() && !m_settings->disconnected())
            m_settings->changeChannel(m_settings->channelText());
    });
    m_unread->hide();
    return m_unread;
}

// Every key button of the screen is made here, those inside the mode panels included. Being listed
// in m_keys is what gets a button its assignment, its modified mark and its enabled state from
// refresh(); one created elsewhere would stay blank.
KeyButton *ModelSettingsScreen::makeKey(const QString &slot, KeyColor color, int height, QWidget *parent)
{
    auto *button = new KeyButton(slot, KeyButton::fill(color), QSize(m_layout.keyWidth, height), parent);
    // The slot is captured by value and names the key for pressKey(), so two buttons of one slot,
    // such as P1 in the mouse and pad panels, edit the same assignment.
    connect(button, &QPushButton::clicked, this, [this, slot] { pressKey(slot); });
    m_keys.append(button);
    return button;
}

QWidget *ModelSettingsScreen::buildMainRows()
{
    auto *rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("mainRows"));
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KeySpacing);
    // Height and rows both depend on the variant, so they are asked for with the same one.
    const int height = m_layout.mainRowHeightFor(m_variant);
    for (const QStringList &names : m_layout.mainRowsFor(m_variant)) {
        QHBoxLayout *row = keyRow();
        for (const QString &slot : names)
            row->addWidget(makeKey(slot, KeyColor::Indigo, height, rows));
        row->addStretch(1);
        column->addLayout(row);
    }
    return rows;
}

// Parts are placed from left to right in the order of the layout. A part is either the mode panels
// or a column of keys, which may end with the stick picture.
QWidget *ModelSettingsScreen::buildSideRow()
{
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("sideRow"));
    QHBoxLayout *row = keyRow();
    // Replaces the narrower key spacing that keyRow() has set, since whole columns stand side by
    // side here.
    row->setSpacing(10);
    side->setLayout(row);
    for (const SidePart &part : m_layout.sideRowFor(m_variant)) {
        if (part.kind == SidePart::Kind::ModePanels) {
            // The panels get a function instead of making buttons themselves, so their keys are
            // wired and listed like the others, with this layout's width and side height.
            m_modePanels = new ModePanels(
                m_layout.modePanel, m_settings,
                [this](const QString &slot, QWidget *parent) {
                    return makeKey(slot, KeyColor::Indigo, m_layout.sideKeyHeight, parent);
                },
                side);
            row->addWidget(m_modePanels, 0, Qt::AlignTop);
            continue;
        }
        auto *keys = new QWidget(side);
        auto *column = new QVBoxLayout(keys);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(KeySpacing);
        const int height = m_layout.sideKeyHeightFor(part, m_variant);
        for (const LayoutKey &key : part.keys)
            column->addWidget(makeKey(key.slot, key.color, height, keys));
        if (part.stickPictureInPad) {
            auto *picture = new QLabel(keys);
            picture->setObjectName(QStringLiteral("stickPicture"));
            picture->setPixmap(QPixmap(QStringLiteral(":/asset/img/stick-view.png")));
            picture->setFixedSize(133, 83);
            picture->setScaledContents(true);
            column->addWidget(picture);
            // Listed so that refresh() can show the picture in Pad mode only.
            m_stickPictures.append(picture);
        }
        column->addStretch(1);
        row->addWidget(keys, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    return side;
}

// Unlike the main rows, each key here brings its own colour from the layout.
QWidget *ModelSettingsScreen::buildLastRow()
{
    auto *last = new QWidget(this);
    last->setObjectName(QStringLiteral("lastRow"));
    QHBoxLayout *row = keyRow();
    last->setLayout(row);
    for (const LayoutKey &key : m_layout.lastRowFor(m_variant))
        row->addWidget(makeKey(key.slot, key.color, m_layout.lastRowHeight, last));
    row->addStretch(1);
    return last;
}

// Returns an empty list for a slot without a button, and more than one entry where the slot is
// repeated.
QList<KeyButton *> ModelSettingsScreen::keyButtons(const QString &slot) const
{
    QList<KeyButton *> found;
    for (KeyButton *button : m_keys) {
        if (button->slotName() == slot)
            found.append(button);
    }
    return found;
}

// The slot is taken by value because the coroutine outlives the call: a reference could dangle
// once it has been suspended.
QCoro::Task<void> ModelSettingsScreen::pressKey(QString slot)
{
    // The user may spend any time in the key selection, and the screen can be destroyed meanwhile.
    // After the co_await no member may be touched before this pointer has been checked.
    QPointer<ModelSettingsScreen> self(this);
    ScreenStack *stack = ScreenStack::of(this);
    // Without a stack there is nowhere to show the selection; a busy model or an unread channel
    // has no dependable assignment to start from.
    if (!stack || m_settings->busy() || m_settings->readFailed())
        co_return;
    auto *selection = new KeySelection(m_settings->keyAssignment(slot), m_settings->layoutLabels(), m_settings->params(),
                                       m_settings->modelId(), 0);
    selection->setEditing(slot, m_settings->channelText());
    const QVariant picked = co_await stack->push(selection);
    // An invalid variant means that no key was chosen, and the assignment stays as it is.
    if (!self || !picked.isValid())
        co_return;
    // Written in the background: the overlay covers the screen until the writes are done.
    m_settings->updateKey(picked.value<KeyAssignment>(), true);
}

// A busy model or a disconnected device stops every action, a failed read only those that write
// the shown channel. After a failed read BackUpDevice still runs, while RestoreDevice returns at
// once.
void ModelSettingsScreen::runMenu(DeviceMenuAction action)
{
    if (m_settings->busy() || (m_settings->readFailed() && writesShownChannel(action)) || m_settings->disconnected())
        return;
    // The model carries out these four itself; every other action falls through to a tool screen
    // on the stack.
    switch (action) {
    case DeviceMenuAction::AllKeyClear:
        m_settings->allKeyClear();
        return;
    case DeviceMenuAction::BackUpDevice:
        m_settings->backUpDevice(m_variant);
        return;
    case DeviceMenuAction::RestoreDevice:
        m_settings->restoreDevice(m_variant);
        return;
    case DeviceMenuAction::History:
        m_settings->restoreSnapshot(m_variant);
        return;
    default:
        break;
    }
    ScreenStack *stack = ScreenStack::of(this);
    if (!stack)
        return;
    // Gathered at the moment of the click, so the tool starts from the current parameters and key
    // texts.
    const DeviceToolContext context{m_settings->portName(), m_settings->modelId(), m_settings->layoutLabels(),
                                    m_settings->params(), m_variant, m_settings->keyTexts()};
    // A null result means there is no screen for the action, and nothing is opened.
    if (Screen *tool = DeviceTools::open(action, context))
        stack->open(tool);
}

// Redraws everything from the model, whatever has changed, so it can be called at any time once
// the constructor has built the widgets.
void ModelSettingsScreen::refresh()
{
    // Until a read succeeds, what is shown was never read: nothing offers to write it.
    const bool writable = !m_settings->readFailed();
    m_unread->setVisible(!writable);
    const bool disconnected = m_settings->disconnected();
    // Reading again is no use without a device; the notice then keeps its text only.
    m_readAgain->setVisible(!disconnected);
    showNotice();
    // Fetched once for the whole loop instead of once per button.
    const QStringList modifiedKeys = m_settings->modifiedKeys();
    for (KeyButton *button : std::as_const(m_keys)) {
        button->setKey(m_settings->keyAssignment(button->slotName()));
        button->setModified(modifiedKeys.contains(button->slotName()));
        button->setEnabled(writable);
    }
    if (m_modePanels)
        m_modePanels->setEnabled(writable);
    m_presets->setEnabled(writable);
    // Two conditions have to hold: the channel was read, and the history has a step in that
    // direction.
    m_undo->setEnabled(writable && m_settings->canUndo());
    m_redo->setEnabled(writable && m_settings->canRedo());
    // With the device connected but unread, the tools and the backup stay enabled and the writing
    // entries do not. Disconnected, all are disabled.
    for (const auto &[action, button] : std::as_const(m_menuButtons))
        button->setEnabled(!disconnected && (writable || !writesShownChannel(action)));
    m_params->refresh();
    if (m_modePanels)
        m_modePanels->refresh();
    // Uses the same mapping from mode to panels as ModePanels, so the pictures appear together
    // with the pad panel.
    const bool pad = ScreenLayout::panelsForMode(m_settings->param(QStringLiteral("mode"))) == ModePanelSet::Pad;
    for (QWidget *picture : std::as_const(m_stickPictures))
        picture->setVisible(pad);
    m_presets->refresh();
    showMessage(m_message, *m_settings->messageLine());
    // The overlay is switched only when its state differs from the model's. The many changes
    // signalled during one long operation thus leave a running overlay alone.
    if (m_overlay && m_overlay->isLoading() != m_settings->busy())
        m_overlay->setLoading(m_settings->busy());
}

void ModelSettingsScreen::showProgress(int done, int total)
{
    // A count that comes after the work ended would bring back a bar with nothing to show.
    if (m_overlay && m_settings->busy())
        m_overlay->setProgress(done, total);
}

// An unread channel gives one sentence. A disconnected device gives two lines, the second naming
// the other model found on the port or, if there is none, a hint. The text is set even while the
// notice is hidden, so it is right once shown.
void ModelSettingsScreen::showNotice()
{
    QString text = Translations::text(QStringLiteral("main2.notRead"));
    if (m_settings->disconnected()) {
        text = Translations::text(QStringLiteral("main2.disconnected")) + u'\n';
        text += m_settings->deviceChanged()
                    ? Translations::text(QStringLiteral("main2.otherOnPort"), m_settings->otherModel())
                    : Translations::text(QStringLiteral("main2.disconnectedHint"));
    }
    m_unreadText->setText(text);
    // The container carries the same text as its name, so a screen reader gets it too.
    m_unread->setAccessibleName(text);
}

// Sets every text the builders left empty, so it runs once from the constructor and again at each
// language change. The notice is composed anew because its wording also depends on the state of
// the device.
void ModelSettingsScreen::retranslate()
{
    showNotice();
    m_readAgain->setLabel(Translations::text(QStringLiteral("main2.readAgain")));
    m_menuHeading->setText(Translations::text(QStringLiteral("main2.deviceMenu")));
    m_undo->setLabel(Translations::text(QStringLiteral("main2.undo")));
    // The key names in both tooltips are fixed text and must match the shortcuts set in
    // buildHistoryRow().
    m_undo->setToolTip(Translations::text(QStringLiteral("main2.undo")) + QStringLiteral(" (Ctrl+Z)"));
    m_redo->setLabel(Translations::text(QStringLiteral("main2.redo")));
    m_redo->setToolTip(Translations::text(QStringLiteral("main2.redo")) + QStringLiteral(" (Ctrl+Shift+Z)"));
    for (const auto &[action, button] : std::as_const(m_menuButtons))
        button->setLabel(Translations::text(DeviceTools::textKey(action)));
    m_params->retranslate();
    if (m_modePanels)
        m_modePanels->retranslate();
    m_presets->retranslate();
}

// Qt sends LanguageChange when a translator is installed or removed. The mode panels do not handle
// the event themselves and rely on being called from here.
void ModelSettingsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
