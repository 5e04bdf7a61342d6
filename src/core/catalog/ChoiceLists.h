#pragma once

#include <QStringList>

// The choice lists of the model parameters. A choice is stored in params, and written to the
// device, as the index of its entry. Where several models share a list, each name answers the
// same table. The layout names (arrayKeyboard) live with the key tables.
namespace qv {

// "High4" .. "Normal" (4) .. "Low4": "senseFwd", "senseLeft", "senseBwd", "senseRight".
const QStringList &arraySensitivity();

// "Game", "Work", "Mouse", "Pad": "mode".
const QStringList &tarnMode();
const QStringList &kiroMode();
const QStringList &ravoMode();

// "Left Stick", "Right Stick", "Left and View": "stickMode".
const QStringList &tarnStickEmulate();
const QStringList &kiroStickEmulate();
const QStringList &ravoStickEmulate();

// "A", "B".
const QStringList &tarnChannel();
const QStringList &kiroChannel();
const QStringList &morvChannel();
// "1" .. "10"; index = number - 1.
const QStringList &ravoChannel();

// "Blue", "Green": "ledA", "ledB" of Kiro and Morv.
const QStringList &kiroLed();
const QStringList &morvLed();

// "OFF", "ON", "Only A ON", "Only B ON": "led" of Kiro and Morv.
const QStringList &kiroLedStatus();
const QStringList &morvLedStatus();

// "1" .. "24": "wheelVel" holds the number - 1.
const QStringList &arrayWheelSpeed();

} // namespace qv
