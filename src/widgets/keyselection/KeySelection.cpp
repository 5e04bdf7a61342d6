/*
 * Lets the user compose one assignment text and returns it through finish(). The pages, the search
 * row and the key capture each propose a key, and their proposals end in setKey, which stores
 * m_selection and redraws the box and the pages from it. Searching is separate from choosing:
 * runSearch only fills m_matches, dims keys and fills the match buttons, and pickKey then takes
 * one match. Page buttons, pages and page titles are tied together by index, so their order has to
 * agree. Widgets are built without texts, and retranslate fills them in for the current language.
 */
#include "keyselection/KeySelection.h"

#include "common/AppFont.h"
#include "common/ColorButton.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"
#include "keyselection/InputKeyboard.h"
#include "keyselection/InputMacro.h"
#include "keyselection/InputNumPad.h"
#include "keyselection/InputPad.h"
#include "keyselection/KBC.h"
#include "keyselection/KeyCaptureButton.h"
#include "keys/KeyCapture.h"
#include "keys/KeySearch.h"
#include "settings/AssignmentText.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {
namespace {

// The selection box: its width, and the room for the text inside its border and padding (and a
// little slack for rounding).
constexpr int kSelectionBoxWidth = 350;
// 350 less 28 for border and padding on both sides and 4 of slack leaves 318 for the text.
constexpr int kSelectionTextRoom = kSelectionBoxWidth - 2 * (2 + 12) - 4;
constexpr qreal kSelectionTextSize = 18;
constexpr qreal kSelectionSmallestSize = 12;

// How many of the best matches the search row shows as buttons.
constexpr int kShownMatches = 8;

// The box keeps its width, so a long combination ("L-Command + R-Command + Channel-Alt") is
// drawn smaller rather than cut off.
QFont selectionFont(const QString &text)
{
    QFont font = AppFont::font(kSelectionTextSize, QFont::Bold);
    // Sizes 18 down to 13 are measured, and each failure steps the font one size down. If 13 is
    // still too wide the loop ends with 12, which is used without being measured, so 12 is the
    // floor even for a text that does not fit.
    for (qreal size = kSelectionTextSize; size > kSelectionSmallestSize; size -= 1) {
        if (QFontMetrics(font).horizontalAdvance(text) <= kSelectionTextRoom)
            break;
        font = AppFont::font(size - 1, QFont::Bold);
    }
    return font;
}

// The object name is the fixed handle of the button; its label may start empty because retranslate
// sets it later.
ColorButton *actionButton(const QString &objectName, const QString &text, const QColor &color, QWidget *parent)
{
    auto *button = new ColorButton(text, color, parent);
    button->setObjectName(objectName);
    button->setFixedSize(110, 42);
    button->setTextSize(15);
    return button;
}

// The index goes into the object name only. The link from a click to a page is the id that
// buildBody gives the button in its group.
QPushButton *pageButton(int index, const QString &text, QWidget *parent)
{
    // "&" in a button text would mark a mnemonic ("Num Pad, Mouse & Functions").
    auto *button = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    button->setObjectName(QStringLiteral("page%1").arg(index));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFont::font(14, QFont::Medium));
    button->setMinimumHeight(36);
    const QString blue = Theme::panelBlue.name();
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                         " border-radius: 6px; padding: 0 16px; }"
                                         "QPushButton:hover { background: #EAF2FC; }"
                                         "QPushButton:checked { background: %1; color: white; }")
                              .arg(blue));
    return button;
}

} // namespace

// The order matters: the selection is set before the pages are built, since they receive a context
// that reads it. retranslate and setKey then use widgets that buildBody creates, and setPage needs
// the finished page list.
KeySelection::KeySelection(const KeyAssignment &current, const QStringList &labels, const QMap<QString, int> &params,
                           const QString &model, int forMacro, QWidget *parent)
    : BaseFrame(parent)
    , m_current(current)
    , m_labels(labels)
    , m_params(params)
    , m_model(model)
    , m_forMacro(forMacro)
{
    setObjectName(QStringLiteral("KeySelection"));
    setFocusPolicy(Qt::StrongFocus);
    m_selection = current.assignment;
    setContent(buildBody());
    retranslate();
    setKey(m_selection);
    setPage(0);
}

QWidget *KeySelection::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(28, 20, 28, 28);
    column->setSpacing(14);

    // Hidden until setEditing names a slot; retranslate decides its visibility from then on.
    m_editing = new TN(QString(), 16, QFont::DemiBold, Theme::panelBlue);
    m_editing->setObjectName(QStringLiteral("editingLine"));
    m_editing->hide();
    column->addWidget(m_editing);

    auto *selectKey = new TN(QString(), 16, QFont::Medium);
    selectKey->setTextKey(QStringLiteral("input.selectKey"));
    column->addWidget(selectKey);

    auto *selectionRow = new QHBoxLayout;
    selectionRow->setSpacing(10);
    m_selectionBox = new QLabel(body);
    m_selectionBox->setObjectName(QStringLiteral("selectionBox"));
    m_selectionBox->setTextFormat(Qt::PlainText);
    m_selectionBox->setFixedSize(kSelectionBoxWidth, 42);
    // An empty text fits at once, so the box starts at the full size of 18.
    m_selectionBox->setFont(selectionFont(QString()));
    m_selectionBox->setLocale(AppFont::textLocale());
    m_selectionBox->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_selectionBox->setIndent(0); // the padding alone sets the text in from the border
    m_selectionBox->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; border: 2px solid %2;"
                                                 " border-radius: 6px; padding: 0 12px; }")
                                      .arg(Theme::nearBlack.name(), Theme::panelBlue.name()));
    selectionRow->addWidget(m_selectionBox);
    selectionRow->addSpacing(6);
    auto *clear = actionButton(QStringLiteral("clear"), QString(), Theme::errorRed, body);
    auto *ok = actionButton(QStringLiteral("ok"), QString(), Theme::okGreen, body);
    auto *cancel = actionButton(QStringLiteral("cancel"), QString(), Theme::cancelGrey, body);
    // retranslate labels these by position, so the order has to stay clear, ok, cancel.
    m_actionButtons = {clear, ok, cancel};
    // Clear empties the selection but leaves the screen open; OK afterwards returns an assignment
    // with an empty text, which is not the same as Cancel.
    connect(clear, &QPushButton::clicked, this, [this] { setKey(QString()); });
    connect(ok, &QPushButton::clicked, this, [this] { finish(QVariant::fromValue(picked())); });
    // Finishing without a value is what tells the caller that nothing was picked.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    selectionRow->addWidget(clear);
    selectionRow->addWidget(ok);
    selectionRow->addWidget(cancel);
    selectionRow->addStretch(1);
    column->addLayout(selectionRow);
    column->addLayout(buildSearchRow(body));

    auto *sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(8);
    auto *source = new TN(QString(), 15, QFont::DemiBold);
    source->setTextKey(QStringLiteral("input.source"));
    source->setMinimumWidth(110);
    sourceRow->addWidget(source);
    // The ids 0 to 3 given below are indexes into m_pages and m_pageTitles. A new page needs an
    // entry at the same place in each of them and a higher loop limit.
    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        auto *button = pageButton(i, QString(), body);
        m_pageButtons->addButton(button, i);
        sourceRow->addWidget(button);
    }
    // idClicked comes from a user's click only, so the setChecked call inside setPage does not
    // lead back here.
    connect(m_pageButtons, &QButtonGroup::idClicked, this, &KeySelection::setPage);
    sourceRow->addStretch(1);
    column->addLayout(sourceRow);

    auto *divider = new QWidget(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::divider.name()));
    column->addWidget(divider);

    // The pages keep no selection of their own through this context: they read the live one and
    // write by way of setKey, which then informs every InputPage. The lambdas hold `this`, so the
    // context must not be used after this screen is gone. The params and the model are plain
    // copies taken now.
    InputContext context;
    context.selection = [this] { return m_selection; };
    context.setKey = [this](const QString &label) { setKey(label); };
    context.params = m_params;
    context.model = m_model;
    context.forMacro = m_forMacro;
    // In the order of the page buttons: keyboard, number pad, pad, macro. setPage later shows one
    // and hides the rest.
    m_pages = {new InputKeyboard(context, body), new InputNumPad(context, body), new InputPad(body),
               new InputMacro(context, body)};
    // Only the open page is visible, so the body is as large as that page alone.
    for (QWidget *page : std::as_const(m_pages))
        column->addWidget(page);
    column->addStretch(1);
    return body;
}

QLayout *KeySelection::buildSearchRow(QWidget *body)
{
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);

    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setFixedSize(260, 34);
    m_search->setFont(AppFont::font(14));
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: %1; border: 1px solid %2;"
                                           " border-radius: 6px; padding: 0 8px; }"
                                           "QLineEdit:focus { border: 2px solid %2; }")
                                .arg(Theme::nearBlack.name(), Theme::panelBlue.name()));
    // The filter sees Enter and Escape before the field does, which lets them act on the search
    // instead of on the whole screen.
    m_search->installEventFilter(this);
    // This also fires when the text is changed by code, so clear() alone is enough to reset the
    // dimming, the match buttons and the status.
    connect(m_search, &QLineEdit::textChanged, this, &KeySelection::runSearch);
    row->addWidget(m_search);

    m_capture = new KeyCaptureButton(body);
    m_capture->setObjectName(QStringLiteral("pressKey"));
    m_capture->setFont(AppFont::font(14, QFont::Medium));
    m_capture->setMinimumHeight(34);
    m_capture->setCursor(Qt::PointingHandCursor);
    const QString blue = Theme::panelBlue.name();
    m_capture->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                            " border-radius: 6px; padding: 0 14px; }"
                                            "QPushButton:hover { background: #EAF2FC; }"
                                            "QPushButton:focus { border: 2px solid %1; }"
                                            "QPushButton:checked { background: %1; color: white; }")
                                 .arg(blue));
    // The prompt is removed only if it is still the one shown, so another message survives the end
    // of waiting. For a captured key this runs before showCaptured, because the button stops
    // waiting before it emits captured; a "no equivalent" message set there is therefore not
    // wiped.
    connect(m_capture, &KeyCaptureButton::waitingChanged, this, [this](bool waiting) {
        if (waiting)
            setStatus(QStringLiteral("input.pressKeyWaiting"));
        else if (m_statusKey == QStringLiteral("input.pressKeyWaiting"))
            setStatus(QString());
    });
    connect(m_capture, &KeyCaptureButton::captured, this, &KeySelection::showCaptured);
    row->addWidget(m_capture);
    row->addSpacing(8);

    // A fixed set of buttons is made once and reused by every search, hidden while it has no match
    // to show.
    for (int i = 0; i < kShownMatches; ++i) {
        auto *match = new QPushButton(body);
        match->setObjectName(QStringLiteral("match%1").arg(i));
        match->setFont(AppFont::font(13, QFont::Medium));
        match->setMinimumHeight(30);
        match->setCursor(Qt::PointingHandCursor);
        // The first match is the one Enter takes: it stands out.
        match->setStyleSheet(i == 0 ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                     " border-radius: 5px; padding: 0 10px; }")
                                          .arg(blue)
                                    : QStringLiteral("QPushButton { background: #EAF2FC; color: %1; border: none;"
                                                     " border-radius: 5px; padding: 0 10px; }"
                                                     "QPushButton:focus { border: 2px solid %1; }")
                                          .arg(blue));
        match->setVisible(false);
        // The button keeps its index, not a label, and looks the match up when clicked, because
        // m_matches is refilled on each change of the text. The bound check covers an index that
        // the latest search no longer fills.
        connect(match, &QPushButton::clicked, this, [this, i] {
            if (i < m_matches.size())
                pickKey(m_matches.at(i));
        });
        m_matchButtons.append(match);
        row->addWidget(match);
    }
    row->addStretch(1);
    lines->addLayout(row);

    m_status = new TN(QString(), 12, QFont::Normal, Theme::mutedText, body);
    m_status->setObjectName(QStringLiteral("searchStatus"));
    m_status->setMinimumHeight(18);
    lines->addWidget(m_status);

    auto *find = new QShortcut(QKeySequence::Find, this);
    // Limits the shortcut to times when the focus is on this screen or a widget inside it, so it
    // does not fire for other screens in the same window.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    auto *press = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), this);
    press->setContext(Qt::WidgetWithChildrenShortcut);
    // Calls startWaiting directly, not click(), so pressing Alt+P during a wait restarts nothing
    // and never toggles the button off.
    connect(press, &QShortcut::activated, m_capture, &KeyCaptureButton::startWaiting);
    return lines;
}

// Keeps the catalogue key beside the label, so that callers can ask which message is showing
// before they replace it. The two failure messages are red, anything else is muted.
void KeySelection::setStatus(const QString &key)
{
    m_statusKey = key;
    m_status->setColor(key == QStringLiteral("input.noEquivalent") || key == QStringLiteral("input.noMatch")
                           ? Theme::errorRed
                           : Theme::mutedText);
    m_status->setTextKey(key);
}

// Runs on every change of the search text. Layout and code space come from m_params; a missing
// entry reads as 0.
void KeySelection::runSearch()
{
    const QString text = m_search->text();
    // Holds all matches, not just the eight that have buttons, because the dimming below and Enter
    // use the same list.
    m_matches.clear();
    const QList<KeySearch::Match> found = KeySearch::search(text, m_params.value(QStringLiteral("keyboard")),
                                                            m_params.value(QStringLiteral("keyboardLength")));
    for (const KeySearch::Match &match : found)
        m_matches.append(match.label);

    // Keys of the pages: only the ones found stay bright.
    const bool searching = !text.trimmed().isEmpty();
    // Hidden pages are dimmed too, so the marking is already right when the user switches page
    // during a search.
    for (QWidget *page : std::as_const(m_pages)) {
        // The lookup goes through all nested children, so keys inside inner containers are found
        // as well.
        const auto keys = page->findChildren<KeyCap *>();
        for (KeyCap *key : keys) {
            if (qobject_cast<KBC *>(key))
                continue; // the combination rows are not keys to find
            // With a blank search no key is dimmed, which also undoes the dimming of the search
            // before.
            key->setDimmed(searching && !m_matches.contains(key->sends()));
        }
    }
    // With 3 matches, buttons 0 to 2 are shown and 3 to 7 hidden; with 12 matches the first 8
    // appear, while all 12 keys stay bright.
    for (int i = 0; i < m_matchButtons.size(); ++i) {
        QPushButton *button = m_matchButtons.at(i);
        const bool shown = i < m_matches.size();
        button->setVisible(shown);
        if (shown) {
            button->setText(QString(m_matches.at(i)).replace(u'&', QStringLiteral("&&")));
            button->setAccessibleName(Translations::text(QStringLiteral("input.matchName")) + u' ' + m_matches.at(i));
        }
    }
    // Only the two failure messages are cleared here, so a search does not remove the "press a
    // key" prompt. "No equivalent" goes as well, since it spoke of an earlier key press.
    if (searching && m_matches.isEmpty())
        setStatus(QStringLiteral("input.noMatch"));
    else if (m_statusKey == QStringLiteral("input.noMatch") || m_statusKey == QStringLiteral("input.noEquivalent"))
        setStatus(QString());
}

// Swaps the key and keeps the modifiers by splitting the text and joining it again: with "L-Ctrl +
// a" selected, picking "b" gives "L-Ctrl + b", and with plain "a" it gives "b". An empty label
// drops the modifiers too, so no combination is left without a key.
void KeySelection::pickKey(const QString &label)
{
    AssignmentText parts = AssignmentText::split(m_selection);
    parts.label = label;
    setKey(parts.hasModifiers() && !label.isEmpty() ? parts.join() : label);
}

void KeySelection::showCaptured(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const auto found = KeyCapture::capture(qtKey, nativeScanCode, modifiers, text,
                                           m_params.value(QStringLiteral("keyboard")),
                                           m_params.value(QStringLiteral("keyboardLength")));
    // A key that cannot be translated leaves the selection untouched and is reported on the status
    // line only.
    if (!found) {
        setStatus(QStringLiteral("input.noEquivalent"));
        return;
    }
    setStatus(QString());
    // From the macro editor a key takes no combination.
    setKey(m_forMacro == 1 ? found->label : found->selection);
}

// Returning true ends the key press here. Enter would otherwise travel on from the field to
// keyPressEvent and close the screen in the middle of a search.
bool KeySelection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Spaces alone do not count as a search, just as in runSearch, so Enter on such a field
        // still means OK.
        const bool searching = !m_search->text().trimmed().isEmpty();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && searching) {
            // Enter takes the first match; a second Enter (the field cleared) is OK.
            if (!m_matches.isEmpty()) {
                // The match is taken before the field is cleared, because clear() runs runSearch,
                // which rebuilds m_matches.
                pickKey(m_matches.first());
                m_search->clear();
            }
            // Enter is swallowed even when nothing matched, so a mistyped search does not close
            // the screen with the old selection.
            return true;
        }
        // The first Escape only empties the search. With the field empty the next one is not
        // caught here and means Cancel.
        if (key->key() == Qt::Key_Escape && searching) {
            m_search->clear();
            return true;
        }
    }
    return BaseFrame::eventFilter(watched, event);
}

// Stores the raw names and lets retranslate compose the line, so a later change of language can
// build it again.
void KeySelection::setEditing(const QString &slot, const QString &channel)
{
    m_editingSlot = slot;
    m_editingChannel = channel;
    retranslate();
}

// Also called by the constructor and by setEditing, so it has to work for any selection and any
// state of the search. Every text that depends on the language is set again from its catalogue
// key.
void KeySelection::retranslate()
{
    setTitle(Translations::text(QStringLiteral("input.title")));
    if (m_editing) {
        m_editing->setVisible(!m_editingSlot.isEmpty());
        m_editing->setText(Translations::text(QStringLiteral("input.editingButton"), m_editingSlot) + QStringLiteral(" · ")
                           + Translations::text(QStringLiteral("input.editingChannel"), m_editingChannel));
    }
    m_pageTitles = {Translations::text(QStringLiteral("input.keyboard")), Translations::text(QStringLiteral("input.nmf")),
                    Translations::text(QStringLiteral("input.pad")), Translations::text(QStringLiteral("input.macro"))};
    for (int i = 0; i < m_pageTitles.size(); ++i) {
        // "&" in a button text would mark a mnemonic ("Num Pad, Mouse & Functions").
        if (QAbstractButton *button = m_pageButtons->button(i))
            button->setText(QString(m_pageTitles.at(i)).replace(u'&', QStringLiteral("&&")));
    }
    // Runs parallel to m_actionButtons, and the index is used without a check against this array,
    // so both must keep the same length and order.
    const char *const actionKeys[] = {"clear", "ok", "cancel"};
    for (int i = 0; i < m_actionButtons.size(); ++i)
        m_actionButtons.at(i)->setLabel(Translations::text(QLatin1String(actionKeys[i])));
    m_search->setPlaceholderText(Translations::text(QStringLiteral("input.searchHint")));
    m_search->setAccessibleName(Translations::text(QStringLiteral("input.searchName")));
    m_capture->setText(Translations::text(QStringLiteral("input.pressKey")));
    m_capture->setAccessibleName(Translations::text(QStringLiteral("input.pressKey")));
    m_capture->setToolTip(QStringLiteral("Alt+P"));
    // Rebuilt here because the spoken name joins a translated word with the current match. A
    // button without a match gets the word alone.
    for (int i = 0; i < m_matchButtons.size(); ++i)
        m_matchButtons.at(i)->setAccessibleName(Translations::text(QStringLiteral("input.matchName"))
                                                + (i < m_matches.size() ? u' ' + m_matches.at(i) : QString()));
    // The field's own clear button.
    for (QToolButton *clear : m_search->findChildren<QToolButton *>())
        clear->setAccessibleName(Translations::text(QStringLiteral("clear")));
}

// After construction this is the one place where m_selection changes, which keeps the box, its
// font size and the pages in step. The text is taken as given, without a check. A page must not
// call setKey again from showSelection, or the two would call each other without end.
void KeySelection::setKey(const QString &label)
{
    m_selection = label;
    m_selectionBox->setFont(selectionFont(label));
    m_selectionBox->setText(label);
    for (QWidget *page : std::as_const(m_pages)) {
        // A page that is not an InputPage shows no selection and is passed over.
        if (auto *keys = qobject_cast<InputPage *>(page))
            keys->showSelection(label);
    }
}

// An index outside the page list is ignored and leaves the open page as it is.
void KeySelection::setPage(int page)
{
    if (page < 0 || page >= m_pages.size())
        return;
    m_page = page;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == page);
    // Needed when the call comes from code rather than a click; the exclusive group then unchecks
    // the former button.
    m_pageButtons->button(page)->setChecked(true);
}

// Receives the keys that the focused child did not use, so Enter and Escape work from most places
// on the screen. Enter finishes with the slot and selection as they stand.
void KeySelection::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(QVariant::fromValue(picked()));
        return;
    case Qt::Key_Escape:
        finish();
        return;
    default:
        BaseFrame::keyPressEvent(event);
    }
}

QWidget *KeySelection::initialFocus() const
{
    return m_search;
}

void KeySelection::showEvent(QShowEvent *event)
{
    BaseFrame::showEvent(event);
    // Typing starts a search at once.
    if (!focusWidget() || focusWidget() == this)
        m_search->setFocus(Qt::OtherFocusReason);
}

} // namespace qv
