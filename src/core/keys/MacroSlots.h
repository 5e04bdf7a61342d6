#pragma once

#include <QList>
#include <QString>

// The device macro slots of each model: the address of each slot's first cell, slot 1 first.
// The number of entries is the model's macro count ("Macro.1" .. "Macro.<count>").
namespace qv {

const QList<int> &vellMacroAddress();
const QList<int> &kiroMacroAddress();
const QList<int> &morvMacroAddress();
const QList<int> &ravoMacroAddress();

// The model's ModelDescription::macroSlots ("qv-kiro", compared in lower case); empty for Tarn
// and for any other id, which have no macro slots.
const QList<int> &macroSlotAddresses(const QString &modelId);

} // namespace qv
