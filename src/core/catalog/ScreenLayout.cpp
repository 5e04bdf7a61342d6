/*
 * Builds one fixed layout per model and answers how it looks for a given build variant. The tables
 * are made together on the first lookup and shared from then on. They hold the normal arrangement
 * only: the methods that take a variant ask isMirrored() and return a reversed copy or another
 * height, leaving the table as it was. A model's menu, panels and key rows therefore need stating
 * once.
 */
#include "catalog/ScreenLayout.h"

#include "catalog/ModelDescription.h"

#include <algorithm>

namespace qv {

namespace {

using C = PanelControl;
using Menu = DeviceMenuAction;

QStringList range(int first, int last)
{
    QStringList row;
    const int step = first <= last ? 1 : -1;
    // The end test follows the append, so the last number is included and equal ends give one
    // entry. A condition in the loop head would have to differ for the two directions.
    for (int n = first;; n += step) {
        row.append(QString::number(n));
        if (n == last)
            break;
    }
    return row;
}

// Every model offers a backup and a restore of the whole device, in a row of their own, and
// the history of snapshots and the printable sheet of its assignments under them.
QList<QList<DeviceMenuAction>> withBackupRow(QList<QList<DeviceMenuAction>> rows)
{
    rows.append({Menu::BackUpDevice, Menu::RestoreDevice});
    rows.append({Menu::History, Menu::PrintSheet});
    return rows;
}

QList<LayoutKey> keys(const QStringList &names, KeyColor color)
{
    QList<LayoutKey> list;
    for (const QString &slot : names)
        list.append({slot, color});
    return list;
}

SidePart column(const QList<LayoutKey> &list, bool tallWhenMirrored = false, bool stickPictureInPad = false)
{
    SidePart part;
    part.kind = SidePart::Kind::Keys;
    part.keys = list;
    part.tallWhenMirrored = tallWhenMirrored;
    part.stickPictureInPad = stickPictureInPad;
    return part;
}

SidePart modePanels()
{
    SidePart part;
    part.kind = SidePart::Kind::ModePanels;
    return part;
}

// A strip whose controls stand side by side, one column each.
ParamPanel strip(const QList<PanelControl> &controls)
{
    ParamPanel panel;
    // The inner braces make a line of one control, the outer ones a column of that one line.
    for (PanelControl control : controls)
        panel.columns.append({{control}});
    return panel;
}

SidePart upDown()
{
    // The column keeps its height when mirrored, and the stick picture goes under it in Pad mode.
    return column(keys({QStringLiteral("Up"), QStringLiteral("Down")}, KeyColor::Purple), false, true);
}

QList<LayoutKey> faceButtons(const QString &first, KeyColor color, const QStringList &rest)
{
    return keys(QStringList{first} + rest, color);
}

ScreenLayout tarn()
{
    ScreenLayout l;
    l.modelId = QStringLiteral("qv-tarn");
    l.panels = {strip({C::KeyboardLayout}), strip({C::Channel, C::Mode, C::ScrollSpeed})};
    l.mainRows = {range(1, 5), range(6, 10), range(11, 15)};
    l.sideRow = {modePanels(), upDown()};
    // When mirrored, Tarn's main rows still reverse, but the mode panels and the Up/Down column
    // keep their places.
    l.sideRowMirrors = false;
    l.normalVariant = QStringLiteral("std");
    l.hasModePanels = true;
    l.deviceMenu = withBackupRow({{Menu::FirmwareUpdate, Menu::StickAdjustment}, {Menu::AllKeyClear}});
    return l;
}

// normalVariant stays empty here, so isMirrored() is false for every variant and the single row
// never reverses.
ScreenLayout vell()
{
    ScreenLayout l;
    l.modelId = QStringLiteral("qv-vell");
    l.panels = {strip({C::KeyboardLayout}), strip({C::ScrollSpeed})};
    l.mainRows = {range(1, 5)};
    l.mainRowHeight = 40;
    l.mirroredMainRowHeight = 40;
    l.deviceMenu = withBackupRow({{Menu::FirmwareUpdate}, {Menu::MacroEditor, Menu::AllKeyClear}});
    return l;
}

ScreenLayout kiro()
{
    ScreenLayout l;
    l.modelId = QStringLiteral("qv-kiro");
    l.panels = {strip({C::LedCondition, C::KeyboardLayout}), strip({C::Channel, C::Mode, C::LedColor, C::ScrollSpeed})};
    l.mainRows = {range(1, 5), range(6, 10), range(11, 15), range(16, 20)};
    const QStringList abxy{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y")};
    const QStringList doubled{QStringLiteral("AA"), QStringLiteral("BB"), QStringLiteral("XX"), QStringLiteral("YY")};
    // Only the P2 column grows when mirrored. It stands first here and last in the reversed row.
    l.sideRow = {column(faceButtons(QStringLiteral("P2"), KeyColor::LightBlue, abxy), true), modePanels(), upDown(),
                 column(faceButtons(QStringLiteral("P3"), KeyColor::Green, doubled))};
    l.lastRow = keys({QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z4")},
                     KeyColor::BlueGrey);
    l.normalVariant = QStringLiteral("std");
    l.hasModePanels = true;
    l.modePanel.rotationInMouse = true;
    l.modePanel.rotationInPad = true;
    l.deviceMenu = withBackupRow({{Menu::FirmwareUpdate, Menu::StickAdjustment}, {Menu::MacroEditor, Menu::AllKeyClear}});
    return l;
}

ScreenLayout morv()
{
    ScreenLayout l;
    l.modelId = QStringLiteral("qv-morv");
    l.panels = {strip({C::LedCondition, C::KeyboardLayout}), strip({C::Channel, C::LedColor, C::ScrollSpeed})};
    l.mainRows = {range(1, 4), range(5, 8), range(9, 12), range(13, 16)};
    QList<LayoutKey> face{{QStringLiteral("P2"), KeyColor::BlueGrey}};
    face += keys({QStringLiteral("P3"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y")},
                 KeyColor::LightBlue);
    const QList<LayoutKey> wheels =
        keys({QStringLiteral("Up1"), QStringLiteral("Down1"), QStringLiteral("Up2"), QStringLiteral("Down2"),
              QStringLiteral("Up3"), QStringLiteral("Down3"), QStringLiteral("P1")},
             KeyColor::Purple);
    l.sideRow = {column(face), modePanels(), column(wheels)};
    l.normalVariant = QStringLiteral("rh");
    l.hasModePanels = true;
    // With the mouse panel alone in every mode, shownSlots() adds no Game/Work slots for Morv. P1
    // is still listed, because it has a button in the wheel column above.
    l.modePanel.followsMode = false;
    l.modePanel.sensePanel = false;
    l.modePanel.p1Button = false;
    l.modePanel.mouseSpeedOnRelease = true;
    l.deviceMenu = withBackupRow({{Menu::FirmwareUpdate}, {Menu::MacroEditor, Menu::AllKeyClear}});
    return l;
}

ScreenLayout ravo()
{
    ScreenLayout l;
    l.modelId = QStringLiteral("qv-ravo");
    ParamPanel first;
    // Two columns: the first has Channel beside Mode with the scroll speed on a line below, the
    // second holds the sliders alone.
    first.columns = {{{C::Channel, C::Mode}, {C::ScrollSpeed}}, {{C::LedColorSliders}}};
    ParamPanel second;
    second.columns = {{{C::KeyboardLayout}, {C::ReleaseTime}}};
    l.panels = {first, second};
    // The rows differ in length, with 6, 5, 5 and 6 keys. Reversal works within a row, so each
    // keeps its own length.
    l.mainRows = {range(1, 6), range(7, 11), range(12, 16), range(17, 22)};
    const QStringList abxy{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y")};
    const QStringList doubled{QStringLiteral("AA"), QStringLiteral("BB"), QStringLiteral("XX"), QStringLiteral("YY")};
    l.sideRow = {column(faceButtons(QStringLiteral("P2"), KeyColor::LightBlue, abxy), true), modePanels(),
                 column(keys({QStringLiteral("Up1"), QStringLiteral("Down1"), QStringLiteral("Up2"),
                              QStringLiteral("Down2"), QStringLiteral("Up3"), QStringLiteral("Down3")},
                             KeyColor::Purple)),
                 column(faceButtons(QStringLiteral("P3"), KeyColor::Green, doubled)),
                 column(keys({QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z4")},
                             KeyColor::Brown))};
    l.lastRow = keys({QStringLiteral("Y1"), QStringLiteral("Y2"), QStringLiteral("Y3"), QStringLiteral("Y4")},
                     KeyColor::BlueGrey);
    l.normalVariant = QStringLiteral("std");
    l.hasModePanels = true;
    l.modePanel.rotationInMouse = true;
    l.modePanel.stickPictureInPadPanel = true;
    l.deviceMenu = withBackupRow({{Menu::FirmwareUpdate, Menu::StickAdjustment}, {Menu::MacroEditor, Menu::AllKeyClear}});
    return l;
}

const QList<ScreenLayout> &layouts()
{
    // Built on first use and kept until the program ends, so the pointers find() hands out stay
    // valid. The list has to stay unchanged for that.
    static const QList<ScreenLayout> all{tarn(), vell(), kiro(), morv(), ravo()};
    return all;
}

} // namespace

bool ScreenLayout::isMirrored(const QString &variant) const
{
    // The comparison is exact and case-sensitive: with "std" as the normal variant, "flip", "STD"
    // and an empty text all count as mirrored.
    return !normalVariant.isEmpty() && variant != normalVariant;
}

QStringList ScreenLayout::variantsShown(const ModelDescription &model) const
{
    if (normalVariant.isEmpty())
        return {model.normalVariant};
    // These names come from the model, while isMirrored() compares with the layout's own
    // normalVariant. The two normal names must agree, or the first entry would be drawn mirrored.
    return {model.normalVariant, model.mirroredVariant};
}

QList<QStringList> ScreenLayout::mainRowsFor(const QString &variant) const
{
    if (!isMirrored(variant))
        return mainRows;
    QList<QStringList> rows;
    // The row is a copy on purpose, since the shared table must not be reversed. The rows keep
    // their order from top to bottom; only left and right change places.
    for (QStringList row : mainRows) {
        std::reverse(row.begin(), row.end());
        rows.append(row);
    }
    return rows;
}

QList<SidePart> ScreenLayout::sideRowFor(const QString &variant) const
{
    QList<SidePart> parts = sideRow;
    // Reversing moves whole parts. The keys inside a column keep their order from top to bottom.
    if (isMirrored(variant) && sideRowMirrors)
        std::reverse(parts.begin(), parts.end());
    return parts;
}

QList<LayoutKey> ScreenLayout::lastRowFor(const QString &variant) const
{
    QList<LayoutKey> row = lastRow;
    if (isMirrored(variant))
        std::reverse(row.begin(), row.end());
    return row;
}

int ScreenLayout::mainRowHeightFor(const QString &variant) const
{
    return isMirrored(variant) ? mirroredMainRowHeight : mainRowHeight;
}

int ScreenLayout::sideKeyHeightFor(const SidePart &part, const QString &variant) const
{
    // Both conditions are needed: Kiro's P2 column is 40 high for "flip" and 35 for "std", while
    // its P3 column is 35 for both.
    return part.tallWhenMirrored && isMirrored(variant) ? tallSideKeyHeight : sideKeyHeight;
}

bool ScreenLayout::offers(DeviceMenuAction action) const
{
    for (const auto &row : deviceMenu) {
        if (row.contains(action))
            return true;
    }
    return false;
}

QStringList ScreenLayout::shownSlots() const
{
    QStringList names;
    // Keeps the first appearance of a slot and drops repeats, so the result follows the screen
    // from the main rows down. Tarn gives 22 names: 1 to 15, the five Game/Work slots, then Up and
    // Down.
    auto add = [&names](const QString &slot) {
        if (!names.contains(slot))
            names.append(slot);
    };
    for (const QStringList &row : mainRows)
        for (const QString &slot : row)
            add(slot);
    for (const SidePart &part : sideRow) {
        for (const LayoutKey &key : part.keys)
            add(key.slot);
        // A mode panel part has an empty key list, so its slots have to be added separately, and
        // only where the panels follow the mode.
        if (part.kind == SidePart::Kind::ModePanels && modePanel.followsMode)
            for (const QString &slot : gameWorkSlots())
                add(slot);
    }
    for (const LayoutKey &key : lastRow)
        add(key.slot);
    return names;
}

const ScreenLayout *ScreenLayout::of(const ModelDescription &model)
{
    return find(model.id);
}

const ScreenLayout *ScreenLayout::find(const QString &modelId)
{
    // The loop must take a reference: the address of a copy would dangle after the return. Callers
    // get a pointer into the shared list and do not own it. Model ids match regardless of case.
    for (const ScreenLayout &layout : layouts()) {
        if (layout.modelId.compare(modelId, Qt::CaseInsensitive) == 0)
            return &layout;
    }
    return nullptr;
}

ModePanelSet ScreenLayout::panelsForMode(int mode)
{
    switch (mode) {
    case 2:
        return ModePanelSet::Mouse;
    case 3:
        return ModePanelSet::Pad;
    default:
        return ModePanelSet::GameWork;
    }
}

QStringList ScreenLayout::gameWorkSlots()
{
    return {QStringLiteral("P1"), QStringLiteral("Fwd"), QStringLiteral("Left"), QStringLiteral("Bwd"),
            QStringLiteral("Right")};
}

} // namespace qv
