#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct ModelDescription;

// How a model's settings screen is arranged, as data: one screen reads this and builds itself,
// so a model with other buttons or panels is a new ScreenLayout, not a new screen. GUI-free:
// colours are names, sizes are the numbers the screen uses.
//
//   const ScreenLayout *layout = ScreenLayout::of(*ModelCatalog::find("qv-kiro"));
//   layout->isMirrored("flip")          // true
//   layout->mainRowsFor("flip")[0]      // "5", "4", "3", "2", "1"
//   layout->sideRowFor("flip")          // P3 column, Up/Down, the mode panels, P2 column
enum class KeyColor { Indigo, LightBlue, Purple, Green, Brown, BlueGrey };

struct LayoutKey
{
    QString slot;
    KeyColor color = KeyColor::Indigo;
};

// The controls of the parameter panels.
enum class PanelControl {
    KeyboardLayout,
    Channel,
    Mode,
    ScrollSpeed,
    LedCondition,
    LedColor,        // drop-down of the shown channel's colour (Kiro, Morv)
    LedColorSliders, // red, green, blue 0-127 (Ravo)
    ReleaseTime,     // number field (Ravo)
};

// One framed strip of the parameter panels: columns side by side, each column lines top to
// bottom, each line controls left to right.
struct ParamPanel
{
    using Line = QList<PanelControl>;
    using Column = QList<Line>;
    QList<Column> columns;
};

// One part of the row under the main rows: a column of key buttons, or the pair of panels
// that follows the mode.
struct SidePart
{
    enum class Kind { Keys, ModePanels };
    Kind kind = Kind::Keys;
    QList<LayoutKey> keys;          // top to bottom
    bool tallWhenMirrored = false;  // 40 instead of 35 high on the mirrored arrangement
    bool stickPictureInPad = false; // the stick picture stands under this column in Pad mode
};

enum class DeviceMenuAction {
    FirmwareUpdate,
    StickAdjustment,
    MacroEditor,
    AllKeyClear,
    BackUpDevice,
    RestoreDevice,
    PrintSheet,
    History, // the automatic snapshots, one of which is restored
};

// Which pair of panels the mode shows.
enum class ModePanelSet { GameWork, Mouse, Pad };

struct ModePanelContent
{
    bool followsMode = true;        // false: the mouse panel alone, always (Morv)
    bool sensePanel = true;         // the sensitivity panel beside the mode panel
    bool rotationInMouse = false;   // rotation check box under the mouse speed
    bool rotationInPad = false;     // rotation check box under the stick emulation
    bool p1Button = true;           // key button "P1" in the mouse and pad panels
    bool stickPictureInPadPanel = false; // the stick picture at the foot of the pad panel
    bool mouseSpeedOnRelease = false; // the slider writes when the drag ends, not on every step
};

struct ScreenLayout
{
    QString modelId;

    QList<ParamPanel> panels; // left to right

    // Key rows in the normal arrangement.
    QList<QStringList> mainRows;
    QList<SidePart> sideRow;      // left to right; empty when the model has none
    bool sideRowMirrors = true;   // the side row runs the other way when mirrored
    QList<LayoutKey> lastRow;     // Kiro's Z-row, Ravo's Y-row

    // The variant shown in the normal arrangement; any other variant is mirrored. Empty: the
    // model has one arrangement only.
    QString normalVariant;
    // Height of the main rows' buttons: normal, mirrored.
    int mainRowHeight = 35;
    int mirroredMainRowHeight = 40;
    int sideKeyHeight = 35;
    int tallSideKeyHeight = 40;
    int lastRowHeight = 35;
    int keyWidth = 140;

    bool hasModePanels = false;
    ModePanelContent modePanel;

    QList<QList<DeviceMenuAction>> deviceMenu; // rows of buttons

    bool isMirrored(const QString &variant) const;
    // The build variants this screen tells apart, the normal one first: the model's normal and
    // mirrored variants, or the normal one alone where the screen has one arrangement.
    QStringList variantsShown(const ModelDescription &model) const;
    QList<QStringList> mainRowsFor(const QString &variant) const;
    QList<SidePart> sideRowFor(const QString &variant) const;
    QList<LayoutKey> lastRowFor(const QString &variant) const;
    int mainRowHeightFor(const QString &variant) const;
    int sideKeyHeightFor(const SidePart &part, const QString &variant) const;
    bool offers(DeviceMenuAction action) const;
    // Every slot that has a key button, mode panels included, each once.
    QStringList shownSlots() const;

    // The layout of a model; nullptr for a model without one.
    static const ScreenLayout *of(const ModelDescription &model);
    static const ScreenLayout *find(const QString &modelId);
    // 0, 1 (Game, Work) -> GameWork, 2 -> Mouse, 3 -> Pad, anything else -> GameWork.
    static ModePanelSet panelsForMode(int mode);
    // The slots of the Game/Work panel.
    static QStringList gameWorkSlots();
};

} // namespace qv
