/*
 * Builds the strips of controls that a ScreenLayout describes and keeps them in step with the
 * settings model. The constructor goes panel by panel, column by column and line by line, and the
 * builders record what they make in the member lists that refresh() and retranslate() walk, so
 * those two run after the building. User input goes to the model through handlers, and refresh()
 * brings the model's values back into the widgets. Apart from the constructor nothing here calls
 * refresh(), so the caller has to when the model has changed.
 */
#include "device/ParamPanels.h"

#include "common/AppFont.h"
#include "common/ChevronComboBox.h"
#include "common/DropdownItem.h"
#include "common/SliderCommit.h"
#include "common/TN.h"
#include "common/WrapLayout.h"
#include "device/PanelFrame.h"
#include "i18n/Translations.h"
#include "settings/SettingsModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

namespace qv {

namespace {

struct DropdownRow
{
    PanelControl control;
    const char *key;      // the selector's key, as its handler gets it
    const char *paramKey; // the params entry it shows
    const char *textKey;  // its caption
};

// The handler's key and the params key are separate because they can differ, as wheelVelocity and
// wheelVel do. A new drop-down needs a row here and a case in runHandler(): without the row it
// becomes an empty widget, without the case its choice is dropped.
constexpr DropdownRow dropdownRows[] = {
    {PanelControl::KeyboardLayout, "keyboard", "keyboard", "main2.keyboardLayout"},
    {PanelControl::Channel, "channel", "channel", "main2.channel"},
    {PanelControl::Mode, "mode", "mode", "main2.mode"},
    {PanelControl::ScrollSpeed, "wheelVelocity", "wheelVel", "main2.scrollSpeed"},
    {PanelControl::LedCondition, "led", "led", "main2.ledCondition"},
    {PanelControl::LedColor, "ledColor", "ledColor", "main2.ledColor"},
};

// Null for a control without a row; the caller has to test for it.
const DropdownRow *dropdownRow(PanelControl control)
{
    for (const DropdownRow &row : dropdownRows) {
        if (row.control == control)
            return &row;
    }
    return nullptr;
}

// Index 0, 1, 2 means red, green, blue here, in sliderColours, in m_sliders and in the letters cut
// from "RGB", so the order has to change in all of them together. refresh() uses a slider's place
// in m_sliders as the index into this table, which means a layout may hold the colour sliders once
// at most.
const char *const sliderKeys[] = {"ledR", "ledG", "ledB"};
const QColor sliderColours[] = {QColor(0xE5, 0x39, 0x35), QColor(0x43, 0xA0, 0x47), QColor(0x1E, 0x88, 0xE5)};

} // namespace

ParamPanels::ParamPanels(const ScreenLayout &layout, SettingsModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("paramPanels"));
    // Side by side where there is room; a strip that would not fit goes under the others.
    auto *row = new WrapLayout(this, 12);
    for (const ParamPanel &panel : layout.panels)
        row->addWidget(buildPanel(panel));
    retranslate();
    refresh();
}

QWidget *ParamPanels::buildPanel(const ParamPanel &panel)
{
    auto *frame = new PanelFrame(this);
    auto *columns = new QHBoxLayout(frame);
    columns->setContentsMargins(12, 10, 12, 12);
    columns->setSpacing(16);
    for (const ParamPanel::Column &column : panel.columns) {
        auto *lines = new QVBoxLayout;
        lines->setSpacing(8);
        for (const ParamPanel::Line &line : column) {
            auto *controls = new QHBoxLayout;
            controls->setSpacing(16);
            for (PanelControl control : line)
                controls->addWidget(buildControl(control), 0, Qt::AlignTop);
            lines->addLayout(controls);
        }
        // Takes the spare height, so the lines of a shorter column stay at the top.
        lines->addStretch(1);
        columns->addLayout(lines);
    }
    return frame;
}

QWidget *ParamPanels::buildControl(PanelControl control)
{
    switch (control) {
    case PanelControl::LedColorSliders:
        return buildSliders();
    case PanelControl::ReleaseTime:
        return buildReleaseTime();
    default:
        return buildDropdown(control);
    }
}

// Puts a caption above a control. The caption starts empty and gets its text from retranslate(),
// by way of m_captions. That list keeps the textKey pointer itself, so the key has to be a string
// literal or live as long as the widget.
QWidget *ParamPanels::labelled(const char *textKey, QWidget *control)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new TN(QString(), 12, QFont::Medium, Theme::mutedText, box);
    // The cast gives null for a control that is not a DropdownItem, and retranslate() tells the
    // two kinds apart by that null.
    m_captions.append({textKey, caption, qobject_cast<DropdownItem *>(control)});
    column->addWidget(caption);
    column->addWidget(control);
    column->addStretch(1);
    return box;
}

QWidget *ParamPanels::buildDropdown(PanelControl control)
{
    const DropdownRow *row = dropdownRow(control);
    if (!row)
        return new QWidget(this);
    const QString key = QLatin1String(row->key);
    // Starts without entries; refresh() fills them in from the model's choices.
    auto *item = new DropdownItem([this, control](const QString &k, const QString &entry) { runHandler(control, k, entry); },
                                  key, {}, QString(), true, this);
    item->setFixedWidth(control == PanelControl::KeyboardLayout ? 150 : 120);
    m_dropdowns.append({control, QLatin1String(row->paramKey), item});
    return labelled(row->textKey, item);
}

// Chooses the model's call by control and not by key. The channel is the one case that passes no
// key on, as changeChannel() takes the entry alone.
void ParamPanels::runHandler(PanelControl control, const QString &key, const QString &entry)
{
    switch (control) {
    case PanelControl::KeyboardLayout:
        m_model->keyboardUpdate(key, entry);
        break;
    case PanelControl::Channel:
        m_model->changeChannel(entry);
        break;
    case PanelControl::Mode:
        m_model->changeMode(key, entry);
        break;
    case PanelControl::ScrollSpeed:
        m_model->changeWheelVelocity(key, entry);
        break;
    case PanelControl::LedCondition:
        m_model->ledUpdate(key, entry);
        break;
    case PanelControl::LedColor:
        m_model->ledColorUpdate(key, entry);
        break;
    default:
        break;
    }
}

QWidget *ParamPanels::buildSliders()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < 3; ++i) {
        const QString key = QLatin1String(sliderKeys[i]);
        auto *slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(QStringLiteral("slider_") + key);
        slider->setRange(0, 127);
        slider->setFixedWidth(150);
        slider->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }")
                                  .arg(sliderColours[i].name()));
        auto *value = new TN(QString(), 12, QFont::Medium, Theme::nearBlack, box);
        value->setObjectName(QStringLiteral("value_") + key);
        value->setFixedWidth(28);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Until the drag ends, or keys and the wheel pause, only params follows.
        new SliderCommit(
            slider, false, [this, key](int v) { m_model->previewParam(key, v); },
            [this, key](int v) { m_model->ledColorUpdate(key, double(v)); });
        // valueChanged also fires in the middle of a drag, so the number follows the handle before
        // the value is committed.
        connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setText(QString::number(v)); });
        auto *letter = new TN(QStringLiteral("RGB").mid(i, 1), 12, QFont::Bold, sliderColours[i], box);
        grid->addWidget(letter, i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(value, i, 2);
        m_sliders.append(slider);
        m_sliderValues.append(value);
    }
    return labelled("main2.ledColor", box);
}

QWidget *ParamPanels::buildReleaseTime()
{
    m_releaseTime = new QLineEdit(this);
    m_releaseTime->setObjectName(QStringLiteral("releaseTime"));
    m_releaseTime->setAlignment(Qt::AlignRight);
    m_releaseTime->setFixedWidth(70);
    m_releaseTime->setFont(AppFont::font(14));
    // textEdited fires for typing but not for setText(), so refresh() can fill the field without
    // the value going back to the model as a change.
    connect(m_releaseTime, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->changeReleaseWait(text); });
    return labelled("main2.releaseTime", m_releaseTime);
}

// First settles which controls can be used, then what they show.
void ParamPanels::refresh()
{
    // Values that were never read are not the device's: no control writes them. The channel
    // selector only reads, and may bring a readable channel.
    const bool writable = !m_model->readFailed();
    // With readFailed() true and the device connected, the channel drop-down alone stays enabled;
    // with the device disconnected as well, none does.
    for (const Dropdown &dropdown : std::as_const(m_dropdowns))
        dropdown.item->setEnabled(writable || (dropdown.paramKey == QLatin1String("channel") && !m_model->disconnected()));
    for (QSlider *slider : std::as_const(m_sliders))
        slider->setEnabled(writable);
    if (m_releaseTime)
        m_releaseTime->setEnabled(writable);
    for (const Dropdown &dropdown : std::as_const(m_dropdowns)) {
        const QStringList entries = m_model->choices(dropdown.paramKey);
        const QString shown = m_model->shownEntry(dropdown.paramKey);
        if (dropdown.item->comboBox()->count() != entries.size())
            dropdown.item->setEntries(entries, shown);
        else
            dropdown.item->setSelected(shown);
    }
    for (int i = 0; i < m_sliders.size(); ++i) {
        QSlider *slider = m_sliders.at(i);
        // Here the user is ahead of the model: setting the slider now would replace the value
        // being chosen.
        if (slider->isSliderDown() || SliderCommit::of(slider)->pending())
            continue;
        // setValue() emits valueChanged, and a value that came from the model must not return
        // through that signal as if the user had moved the slider. The block silences the number's
        // own update too, hence the setText() below.
        const QSignalBlocker block(slider);
        slider->setValue(m_model->param(QLatin1String(sliderKeys[i])));
        // Read back from the slider, which clamps to 0..127: a param of 200 puts the handle at
        // 127, and the number says 127 as well.
        m_sliderValues.at(i)->setText(QString::number(slider->value()));
    }
    // The field keeps what the user is typing; it shows params only while not edited.
    if (m_releaseTime && !m_releaseTime->hasFocus())
        m_releaseTime->setText(QString::number(m_model->param(QStringLiteral("releaseWait"))));
}

void ParamPanels::retranslate()
{
    // The sliders share one visible caption, so each gets the caption plus its letter as
    // accessible name: "R" for index 0, "G" for 1, "B" for 2.
    const QString ledColor = Translations::text(QStringLiteral("main2.ledColor"));
    for (int i = 0; i < m_sliders.size(); ++i)
        m_sliders.at(i)->setAccessibleName(ledColor + u' ' + QStringLiteral("RGB").mid(i, 1));
    for (const Caption &caption : std::as_const(m_captions))
    {
        const QString text = Translations::text(QLatin1String(caption.textKey));
        caption.label->setText(text);
        // A drop-down is handed the caption as well. The release time field is a plain line edit,
        // so it is recognised by its text key and given the caption as its accessible name.
        if (caption.dropdown)
            caption.dropdown->setCaption(text);
        else if (caption.textKey == QLatin1String("main2.releaseTime") && m_releaseTime)
            m_releaseTime->setAccessibleName(text);
    }
}

} // namespace qv
