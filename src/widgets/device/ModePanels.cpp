/*
 * Builds up to three pairs of panels, a mode panel with its sensitivity panel beside it, and keeps
 * them in step with the settings model. The constructor makes every widget once and the builders
 * register headings, selectors and check boxes in member lists; retranslate() and refresh() then
 * walk those lists to fill in texts, entries and values. Edits travel the other way: a click, a
 * chosen entry or a settled slider calls a change method of the model. Nothing here listens to the
 * model, so the owner has to call refresh() after a change and retranslate() after a language
 * switch.
 */
#include "device/ModePanels.h"

#include "common/AppFont.h"
#include "common/ChevronComboBox.h"
#include "common/DropdownItem.h"
#include "common/SliderCommit.h"
#include "common/TN.h"
#include "device/KeyButton.h"
#include "device/PanelFrame.h"
#include "i18n/Translations.h"
#include "settings/SettingsModel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace qv {

namespace {

// Each name serves as parameter key, as selector key and, after "main2.", as text key. The order
// counts: row i of every sensitivity panel edits entry i, so the mouse captions X and Y edit
// senseFwd and senseLeft.
const QStringList senseKeys{QStringLiteral("senseFwd"), QStringLiteral("senseLeft"), QStringLiteral("senseBwd"),
                            QStringLiteral("senseRight")};

QVBoxLayout *panelColumn(QWidget *frame)
{
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(6);
    return column;
}

} // namespace

// Without followsMode only the mouse panel is built, and m_gameWork and m_pad stay null, which is
// why refresh() tests them.
ModePanels::ModePanels(const ModePanelContent &content, SettingsModel *model, KeyMaker makeKey, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_model(model)
    , m_makeKey(std::move(makeKey))
{
    setObjectName(QStringLiteral("modePanels"));
    auto *stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    if (m_content.followsMode) {
        m_gameWork = buildGameWork();
        stack->addWidget(m_gameWork, 0, Qt::AlignTop);
    }
    m_mouse = buildMouse();
    stack->addWidget(m_mouse, 0, Qt::AlignTop);
    if (m_content.followsMode) {
        m_pad = buildPad();
        stack->addWidget(m_pad, 0, Qt::AlignTop);
    }
    // Both calls need the finished widgets: they use m_mouseSpeed without a null test and reach
    // the rest through the lists the builders filled.
    retranslate();
    refresh();
}

// The returned box is what refresh() shows or hides, so a sensitivity panel comes and goes with
// its mode panel. Adding the two widgets to the row also makes them children of the box.
QWidget *ModePanels::pair(QWidget *mode, QWidget *sense)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(mode, 0, Qt::AlignTop);
    if (sense)
        row->addWidget(sense, 0, Qt::AlignTop);
    return box;
}

// The key is kept as a bare pointer, not copied, so it must outlive the panels; a string literal
// does. The label stays empty until retranslate().
TN *ModePanels::heading(const char *textKey, QWidget *parent)
{
    auto *label = new TN(QString(), 13, QFont::DemiBold, Theme::nearBlack, parent);
    m_headings.append({textKey, label});
    return label;
}

QCheckBox *ModePanels::rotationBox(QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QStringLiteral("rotation"));
    box->setFont(AppFont::font(13));
    // clicked() fires for the user only, not for setChecked(), so refresh() can tick the box
    // without writing the value back to the model.
    connect(box, &QCheckBox::clicked, this, [this](bool checked) { m_model->changeRotation(checked); });
    m_rotation.append(box);
    return box;
}

// Several selectors can share one key, as senseFwd does in each sensitivity panel. All are
// registered, so refresh() brings the hidden ones up to date too. The entry list starts empty and
// is filled there.
DropdownItem *ModePanels::senseSelector(const QString &key, QWidget *parent)
{
    auto *item = new DropdownItem([this](const QString &k, const QString &entry) { m_model->changeSense(k, entry); }, key,
                                  {}, QString(), true, parent);
    item->setFixedWidth(120);
    m_selectors.append(item);
    return item;
}

QWidget *ModePanels::buildGameWork()
{
    auto *keys = new PanelFrame(this);
    keys->setObjectName(QStringLiteral("modeGW"));
    auto *column = panelColumn(keys);
    for (const QString &slot : ScreenLayout::gameWorkSlots())
        column->addWidget(m_makeKey(slot, keys));
    // The empty list asks buildSense() for all four directions with translated captions.
    return pair(keys, buildSense({}));
}

QWidget *ModePanels::buildMouse()
{
    auto *frame = new PanelFrame(this);
    frame->setObjectName(QStringLiteral("modeMouse"));
    auto *column = panelColumn(frame);
    column->addWidget(heading("main2.mouseSpeed", frame));
    auto *sliderRow = new QHBoxLayout;
    m_mouseSpeed = new QSlider(Qt::Horizontal, frame);
    m_mouseSpeed->setObjectName(QStringLiteral("mouseSpeed"));
    m_mouseSpeed->setRange(0, 100);
    m_mouseSpeed->setFixedWidth(150);
    m_mouseSpeedValue = new TN(QString(), 12, QFont::Medium, Theme::nearBlack, frame);
    // A fixed width keeps the row from shifting as the number grows from one digit to three.
    m_mouseSpeedValue->setFixedWidth(28);
    m_mouseSpeedValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(m_mouseSpeed);
    sliderRow->addWidget(m_mouseSpeedValue);
    column->addLayout(sliderRow);
    // The number follows the handle at each step, while the write to the model goes through
    // SliderCommit below.
    connect(m_mouseSpeed, &QSlider::valueChanged, m_mouseSpeedValue, [this](int v) { m_mouseSpeedValue->setText(QString::number(v)); });
    // Keys and the wheel write after a pause, not at every step.
    new SliderCommit(m_mouseSpeed, !m_content.mouseSpeedOnRelease, {},
                     [this](int v) { m_model->changeMouseVelocity(v); });
    if (m_content.rotationInMouse)
        column->addWidget(rotationBox(frame));
    if (m_content.p1Button)
        column->addWidget(m_makeKey(QStringLiteral("P1"), frame));
    column->addStretch(1);
    // With no sensitivity panel the bare frame is returned, and refresh() hides or shows that
    // instead of a pair.
    if (!m_content.sensePanel)
        return frame;
    return pair(frame, buildSense({QStringLiteral("X"), QStringLiteral("Y")}));
}

QWidget *ModePanels::buildPad()
{
    auto *frame = new PanelFrame(this);
    frame->setObjectName(QStringLiteral("modePad"));
    auto *column = panelColumn(frame);
    column->addWidget(heading("main2.stickEmulation", frame));
    // "stick" is only the key of the selector; refresh() translates it to the parameter
    // "stickMode", and retranslate() uses it to pick the caption rule.
    auto *stick = new DropdownItem([this](const QString &k, const QString &entry) { m_model->changeStick(k, entry); },
                                   QStringLiteral("stick"), {}, QString(), true, frame);
    stick->setFixedWidth(150);
    m_selectors.append(stick);
    m_selectorCaptions.append({stick, QStringLiteral("main2.stickEmulation"), QString()});
    column->addWidget(stick);
    if (m_content.rotationInPad)
        column->addWidget(rotationBox(frame));
    if (m_content.p1Button)
        column->addWidget(m_makeKey(QStringLiteral("P1"), frame));
    if (m_content.stickPictureInPadPanel) {
        auto *picture = new QLabel(frame);
        picture->setObjectName(QStringLiteral("stickPicture"));
        picture->setPixmap(QPixmap(QStringLiteral(":/asset/img/stick-view.png")));
        picture->setFixedSize(133, 83);
        picture->setScaledContents(true);
        column->addWidget(picture);
    }
    column->addStretch(1);
    // buildSense() trims the trailing spaces. By position X edits senseFwd, Y senseLeft, Z
    // senseBwd and Rz senseRight.
    return pair(frame, buildSense({QStringLiteral("X "), QStringLiteral("Y "), QStringLiteral("Z "), QStringLiteral("Rz")}));
}

// The Game/Work panel captions its four selectors with their directions, in the order of
// senseKeys; the others caption one selector per row with its axis.
QWidget *ModePanels::buildSense(const QStringList &captions)
{
    auto *frame = new PanelFrame(this);
    frame->setObjectName(QStringLiteral("sense"));
    auto *column = panelColumn(frame);
    column->addWidget(heading("main2.sensitivity", frame));
    // No captions give four rows, {"X", "Y"} gives two. A list longer than senseKeys would index
    // past its end in the loop.
    const int rows = captions.isEmpty() ? int(senseKeys.size()) : int(captions.size());
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < rows; ++i) {
        auto *caption = new TN(captions.isEmpty() ? QString() : captions.at(i).trimmed(), 12, QFont::Bold, Theme::mutedText, frame);
        if (captions.isEmpty())
            caption->setTextKey(QStringLiteral("main2.") + senseKeys.at(i));
        DropdownItem *selector = senseSelector(senseKeys.at(i), frame);
        // The caption names the drop-down for a screen reader too, after the panel's heading.
        caption->setBuddy(selector->comboBox());
        // Exactly one of the two strings is filled: the text key for a direction, the fixed text
        // for an axis. retranslate() tells them apart by the empty text key.
        m_selectorCaptions.append({selector, captions.isEmpty() ? QStringLiteral("main2.") + senseKeys.at(i) : QString(),
                                   captions.isEmpty() ? QString() : captions.at(i).trimmed()});
        grid->addWidget(caption, i, 0);
        grid->addWidget(selector, i, 1);
    }
    column->addLayout(grid);
    column->addStretch(1);
    return frame;
}

void ModePanels::refresh()
{
    // A model that does not follow the mode stays on the mouse panel, whatever its "mode"
    // parameter holds.
    m_shown = m_content.followsMode ? ScreenLayout::panelsForMode(m_model->param(QStringLiteral("mode")))
                                    : ModePanelSet::Mouse;
    if (m_gameWork)
        m_gameWork->setVisible(m_shown == ModePanelSet::GameWork);
    m_mouse->setVisible(m_shown == ModePanelSet::Mouse);
    if (m_pad)
        m_pad->setVisible(m_shown == ModePanelSet::Pad);

    for (DropdownItem *selector : std::as_const(m_selectors)) {
        const QString paramKey = selector->key() == QLatin1String("stick") ? QStringLiteral("stickMode") : selector->key();
        const QStringList entries = m_model->choices(paramKey);
        // The entries are replaced only when their number differs, as on the first refresh of an
        // empty selector; otherwise just the selection moves. A list of equal length therefore
        // counts as unchanged.
        if (selector->comboBox()->count() != entries.size())
            selector->setEntries(entries, m_model->shownEntry(paramKey));
        else
            selector->setSelected(m_model->shownEntry(paramKey));
    }
    // Unticked is the unset cell 255 on the three-digit models, 0 on Ravo.
    const int rotation = m_model->param(QStringLiteral("rotation"));
    // A cell of 0 ticks the box on a three-digit model and unticks it on the others; 255 does the
    // reverse.
    const bool rotationOn = m_model->model().family == AddressFamily::ThreeDigit ? rotation != 255 : rotation != 0;
    for (QCheckBox *box : std::as_const(m_rotation))
        box->setChecked(rotationOn);
    // While the handle is held or a commit is still waiting, the user's value is newer than the
    // model's, and setting it here would throw the slider back.
    if (!m_mouseSpeed->isSliderDown() && !SliderCommit::of(m_mouseSpeed)->pending()) {
        // The blocker keeps this change from passing as a user's edit. It silences the number
        // label as well, hence the explicit setText() below.
        const QSignalBlocker block(m_mouseSpeed);
        m_mouseSpeed->setValue(m_model->param(QStringLiteral("mouseVel")));
    }
    m_mouseSpeedValue->setText(QString::number(m_mouseSpeed->value()));
}

void ModePanels::retranslate()
{
    for (const Heading &h : std::as_const(m_headings))
        h.label->setText(Translations::text(QLatin1String(h.textKey)));
    for (QCheckBox *box : std::as_const(m_rotation))
        box->setText(Translations::text(QStringLiteral("main2.rotation")));
    m_mouseSpeed->setAccessibleName(Translations::text(QStringLiteral("main2.mouseSpeed")));
    const QString sensitivity = Translations::text(QStringLiteral("main2.sensitivity"));
    // The stick selector is named by its own text; a sensitivity is named by the panel heading, a
    // space and its direction or axis, so X reads as the word for sensitivity followed by "X".
    for (const SelectorCaption &c : std::as_const(m_selectorCaptions)) {
        if (c.selector->key() == QLatin1String("stick"))
            c.selector->setCaption(Translations::text(c.textKey));
        else
            c.selector->setCaption(sensitivity + u' ' + (c.textKey.isEmpty() ? c.fixed : Translations::text(c.textKey)));
    }
}

} // namespace qv
