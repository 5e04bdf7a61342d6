#pragma once

#include "catalog/ParamDescription.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

class MemoryMap;

enum class AddressFamily {
    ThreeDigit, // Tarn, Vell, Kiro, Morv: base 100 (A) / 200 (B)
    FourDigit,  // Ravo: channel blocks 50 apart, key banks 100 apart
};

// Same numbers as params["keyboardLength"] and KeyCatalog's codeSpace.
enum class CodeSpace { OneByte = 0, Extended = 1 };

// Which of a slot's cells a key line or a key write concerns.
enum class KeyCellKind { Main = 0, FirstModifier = 1, SecondModifier = 2 };

// How a dump value becomes a params value (the 255 rules of the three-digit models).
enum class ReadConversion {
    AsIs,
    WheelSpeed,   // 255 -> 0
    MouseSpeed,   // 255 -> 50
    Rotation,     // 255 -> 255 (off), anything else -> 1 (on)
    LedCondition, // 255 -> 1 ("ON")
    LedColorA,    // 255 -> 0 ("Blue"), anything else -> 1 ("Green")
    LedColorB,    // 255 -> 1 ("Green"), anything else -> 0 ("Blue")
};

// One parameter rule of a channel dump.
struct DumpParamRule
{
    enum class Match {
        Address,       // the line's whole address equals `number`
        Position,      // the address's last two digits equal `number` (address 900 excluded)
        ChannelOffset, // the address is the channel block's first cell + `number` (Ravo)
    };
    Match match;
    int number;
    QString key;
    ReadConversion conversion = ReadConversion::AsIs;
};

// The keys a model's device-control block offers on the key selection's number-pad page.
struct DeviceControlKeys
{
    enum class Channel {
        None,
        Toggle,   // "Channel", "Channel-Alt" (Tarn, Kiro)
        Numbered, // "Ch-", "Ch+", "Ch1".."Ch10" and their "-Alt" keys (Ravo)
    };
    Channel channel = Channel::None;
    bool modes = false;       // "Mode-Game" .. "Mode-Pad"
    bool wheelSpeeds = false; // "Wheel2", "Wheel3"
    bool sleep = false;       // "Sleep"

    bool any() const { return channel != Channel::None || modes || wheelSpeeds || sleep; }
};

struct ParamDefault
{
    QString key;
    int value;
};

// Everything that sets one model apart, as data. Code that serves all five models reads this
// instead of branching on the model.
struct ModelDescription
{
    QString id;         // "qv-kiro": what the device answers to "ready;", lower-cased
    QString name;       // "Kiro"
    QString screenName; // "KiroView"

    QStringList functions; // arrayKiroFunction: a slot's index is its position here
    QStringList channels;  // kiroChannel ("A", "B"); Ravo "1".."10"; Vell only "A"
    bool channelChoice = true; // false for Vell, which has channel A only

    AddressFamily family = AddressFamily::ThreeDigit;
    CodeSpace codeSpace = CodeSpace::OneByte;

    QList<ParamDefault> params; // kiroParams, in table order
    QStringList presetOrder;    // parameter lines of a preset file, in order

    // Reading a channel: the single values asked for before the dump, the pause after each
    // request, and the pause after the dump has been fetched.
    QStringList singleValues;
    int singleValuePauseMs = 100;
    int afterDumpPauseMs = 1000;
    QList<DumpParamRule> dumpParamRules;

    // Every parameter the model keeps a control or a preset write for, in screen order, with its
    // choices or range and how it is written (ParamTables.cpp).
    QList<ParamDescription> parameters;

    // "complete;" rules that differ between models.
    bool completeAfterEveryKey = false;     // Vell: after each key write, also in a preset load
    bool completeAfterAllKeyClear = false;  // Kiro, Morv: once at the end of All Key Clear

    // Identification: firmware older than this reports no build variant; the answers to
    // "direction;" name the arrangement (1: the mirrored one).
    int minimumFirmware = 0;
    QString normalVariant = QStringLiteral("std");     // Morv "rh"
    QString mirroredVariant = QStringLiteral("flip");  // Morv "lh"

    // The firmware image on the maker's server: prefix + version + suffix ("QV-Kiro-v31.hex").
    QString firmwarePrefix;
    QString firmwareSuffix;

    // The device picture: its height, and the asset of each variant ("" for any variant). A
    // variant without a picture keeps the initial one.
    int pictureHeight = 240;
    QMap<QString, QString> pictures;

    // The macro slots: the address of each slot's first cell, slot 1 first; empty without macros.
    QList<int> macroSlots;

    // The device-control keys of the key selection; none on Vell.
    DeviceControlKeys deviceControlKeys;

    // Stick adjustment: whether the model offers it (its Device Menu opens it), and how many
    // digits a calibration value takes on the wire, zero-filled. The cells are the memory map's
    // "stickX", "stickY" and "stickAngle".
    bool stickAdjustment = false;
    int stickValueDigits = 3;

    const MemoryMap &memoryMap() const;

    int slotCount() const { return int(functions.size()); }
    // -1 when the model has no such button.
    int slotIndex(const QString &slotName) const { return int(functions.indexOf(slotName)); }
    // The initial keyTexts: every slot name with the empty text.
    QMap<QString, QString> keyMap() const;
    // The initial params.
    QMap<QString, int> defaultParams() const;
    bool hasParam(const QString &key) const;

    // The description of a params key; nullptr when the model has no control for it.
    const ParamDescription *parameter(const QString &key) const;
    // The controls shown while a channel is shown (the LED colour of that channel only; no
    // preset-only parameters), in screen order.
    QList<const ParamDescription *> parametersShownOn(int channelIndex) const;
    // The params keys the user can change on the screen (every channel; the channel excluded).
    QStringList editableParams() const;

    // Index of a channel text ("B" -> 1, Ravo "7" -> 6); -1 for a text the model doesn't offer.
    int channelIndex(const QString &channelText) const;
    // "read100;", "read200;", "channel07;"; empty for an index the model doesn't have.
    QString dumpRequest(int channelIndex) const;

    // False for Ravo's slots 50 to 53: see MemoryMap.
    bool hasModifierCells(int slot) const;

    // "QV-Kiro-v31.hex".
    QString firmwareFileName(int version) const { return firmwarePrefix + QString::number(version) + firmwareSuffix; }
    // The variant a "direction;" answer names.
    QString variantFromDirection(int answer) const { return answer == 1 ? mirroredVariant : normalVariant; }
    // The asset path of the device picture for a variant; "" when the variant has none.
    QString pictureFor(const QString &variant) const;
};

} // namespace qv
