/*
 * Lays out the number pad, mouse and volume blocks side by side, then the device keys the model
 * offers, then the combination rows. Number-pad keys go through addNum() and are sent with a "Num"
 * prefix, untranslated; the other keys go through addKB() and its layout lookup. Each block is
 * built as a loose layout first and then wrapped with its title by block(). The device section
 * depends on the catalog entry of the model and may be absent altogether.
 */
#include "keyselection/InputNumPad.h"

#include "catalog/ModelCatalog.h"
#include "common/TN.h"
#include "i18n/Translations.h"
#include "keyselection/KeyLayout.h"

namespace qv {
namespace {

using Tone = KeyCap::Tone;

// The number pad keeps the pitch of a real one: "+" and "Enter" span two rows, "0" two keys.
constexpr int kPadGap = 3;

// Both ends are included: numbered("Ch", 2, 10, "-Alt") gives "Ch2-Alt" to "Ch10-Alt".
QStringList numbered(const QString &prefix, int first, int last, const QString &suffix = {})
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out.append(prefix + QString::number(i) + suffix);
    return out;
}

// Wraps a finished key layout and its title in a widget of its own. The layout passes to that
// widget, and the keys in it, created as children of the page, are reparented along with it. They
// stay descendants of the page, so InputPage::showSelection() still finds them.
QWidget *block(QWidget *parent, const QString &titleKey, QLayout *keys)
{
    auto *w = new QWidget(parent);
    auto *column = KeyLayout::column(8);
    // Set before the keys are added, so that addLayout() has a widget to reparent them to.
    w->setLayout(column);
    auto *title = new TN(QString(), 14, QFont::DemiBold, Theme::nearBlack);
    title->setTextKey(titleKey);
    column->addWidget(title);
    column->addLayout(keys);
    column->addStretch(1);
    return w;
}

} // namespace

InputNumPad::InputNumPad(InputContext context, QWidget *parent)
    : InputPage(std::move(context), parent)
{
    setObjectName(QStringLiteral("InputNumPad"));
    auto *page = KeyLayout::column(KeyLayout::rowGap);
    setLayout(page);

    auto *blocks = KeyLayout::row(40);
    // Top alignment keeps the titles level although the blocks differ in height.
    blocks->addWidget(numericBlock(), 0, Qt::AlignTop);
    blocks->addWidget(mouseBlock(), 0, Qt::AlignTop);
    blocks->addWidget(volumeBlock(), 0, Qt::AlignTop);
    blocks->addStretch(1);
    page->addLayout(blocks);

    addDeviceControl(page);
    addCombinationRows(page);
    page->addStretch(1);
}

QWidget *InputNumPad::numericBlock()
{
    auto *keys = KeyLayout::column(kPadGap);

    auto *top = KeyLayout::row(kPadGap);
    // 70 + 3 * 35 and three gaps of 3 make 184, the same width as the rows below: 3 * 40 + 55 and
    // three gaps.
    addNum(top, "Lock", 70, 30);
    for (const char *t : {"/", "*", "-"})
        addNum(top, t, 35, 30);
    top->addStretch(1);
    keys->addLayout(top);

    // Two rows of digits beside a key two rows high, twice.
    auto twoRows = [&](const QStringList &upper, const QStringList &lower, const QString &tall) {
        // The digits form a column of two rows, and the tall key stands beside that column, so it
        // can span both.
        auto *pair = KeyLayout::row(kPadGap);
        auto *rows = KeyLayout::column(kPadGap);
        auto *a = KeyLayout::row(kPadGap);
        for (const QString &t : upper)
            addNum(a, t, 40, 30);
        auto *b = KeyLayout::row(kPadGap);
        // "0" covers two keys and the gap between them: 2 * 40 + 3 = 83. With "." the row is 126
        // wide, like three digits, which keeps the tall key close to both rows.
        for (const QString &t : lower)
            addNum(b, t, t == "0" ? 83 : 40, 30);
        a->addStretch(1);
        b->addStretch(1);
        rows->addLayout(a);
        rows->addLayout(b);
        pair->addLayout(rows);
        // Two rows of 30 and the gap of 3 make 63.
        addNum(pair, tall, 55, 63);
        pair->addStretch(1);
        keys->addLayout(pair);
    };
    twoRows({"7", "8", "9"}, {"4", "5", "6"}, "+");
    twoRows({"1", "2", "3"}, {"0", "."}, "Enter");
    return block(this, QStringLiteral("input.numKey"), keys);
}

// These labels pass through addKB() like typing keys, so they too are left out when the code space
// in the context is not valid.
QWidget *InputNumPad::mouseBlock()
{
    auto *keys = KeyLayout::column(KeyLayout::rowGap);
    auto line = [&](const QStringList &labels, int width) {
        auto *row = KeyLayout::row();
        addKeys(row, labels, Tone::Mouse, width, 30);
        row->addStretch(1);
        keys->addLayout(row);
    };
    line({"L-Click", "M-Click", "R-Click"}, 65);
    line({"WheelFwd", "WheelBwd"}, 90);
    line({"SideFwd", "SideBwd"}, 75);
    line({"TiltLeft", "TiltRight"}, 75);
    return block(this, QStringLiteral("input.mouse"), keys);
}

// One key to a row, which stacks the three volume keys vertically.
QWidget *InputNumPad::volumeBlock()
{
    auto *keys = KeyLayout::column(KeyLayout::rowGap);
    for (const char *label : {"VolUp", "VolDown", "VolMute"}) {
        auto *row = KeyLayout::row();
        addKB(row, label, Tone::Volume, 80, 30);
        row->addStretch(1);
        keys->addLayout(row);
    }
    return block(this, QStringLiteral("input.volControl"), keys);
}

// Adds the section for the keys the model has. The model is looked up by its lower-case id.
void InputNumPad::addDeviceControl(QBoxLayout *page)
{
    const ModelDescription *model = ModelCatalog::find(context().modelId());
    // Returns before the spacing and the heading, so that an unknown model or one without such
    // keys leaves no empty section.
    if (!model || !model->deviceControlKeys.any())
        return;
    const DeviceControlKeys &keys = model->deviceControlKeys;

    page->addSpacing(KeyLayout::blockGap);
    addHeading(page, QString())->setTextKey(QStringLiteral("input.deviceControl"));
    // Runs `fill` at once, between creating the row and adding its stretch, so the lambdas passed
    // in may capture locals by reference.
    auto addRow = [&](auto fill) {
        auto *row = KeyLayout::row();
        fill(row);
        row->addStretch(1);
        page->addLayout(row);
    };
    // `channel` holds a single value, so at most one of the two channel layouts is built.
    if (keys.channel == DeviceControlKeys::Channel::Toggle) {
        addRow([&](QBoxLayout *row) {
            addKB(row, "Channel", Tone::Device, 80, 30);
            addKB(row, "Channel-Alt", Tone::Device, 100, 30);
        });
    }
    if (keys.channel == DeviceControlKeys::Channel::Numbered) {
        addRow([&](QBoxLayout *row) {
            // Twelve keys: "Ch-", "Ch+" and "Ch1" to "Ch10". The "-Alt" forms get a row of their
            // own below.
            addKeys(row, QStringList{"Ch-", "Ch+"} + numbered("Ch", 1, 10), Tone::Device, 60, 30);
        });
        addRow([&](QBoxLayout *row) {
            addKB(row, "Ch1-Alt", Tone::Device, 68, 30);
            addKeys(row, numbered("Ch", 2, 10, "-Alt"), Tone::Device, 80, 30);
        });
    }
    // The mode keys lead the last row; the wheel speeds and Sleep follow them.
    if (keys.modes || keys.wheelSpeeds || keys.sleep) {
        // The three groups share one row, and a missing group leaves no gap: a model with just
        // Sleep shows that key at the left.
        addRow([&](QBoxLayout *row) {
            if (keys.modes)
                addKeys(row, {"Mode-Game", "Mode-Work", "Mode-Mouse", "Mode-Pad"}, Tone::Device, 100, 30);
            if (keys.wheelSpeeds)
                addKeys(row, {"Wheel2", "Wheel3"}, Tone::Mouse, 100, 30);
            if (keys.sleep)
                addKB(row, "Sleep", Tone::Device, 70, 30);
        });
    }
}

void InputNumPad::addKeys(QBoxLayout *row, const QStringList &usLabels, KeyCap::Tone tone, int width, int height)
{
    for (const QString &label : usLabels)
        addKB(row, label, tone, width, height);
}

// The text is both the label and the end of what is sent: "Enter" shows as such and sends
// "NumEnter".
void InputNumPad::addNum(QBoxLayout *row, const QString &text, int width, int height)
{
    addKBP(row, text, QStringLiteral("Num"), Tone::Character, width, height);
}

} // namespace qv
