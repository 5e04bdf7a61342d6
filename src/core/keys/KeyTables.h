#pragma once

#include <QList>
#include <QStringList>

// The key code tables, each a constant list. Entry i of a label table is the label of entry i
// of its code table under one keyboard layout; "" marks "no key" (index 0, and every key that
// a layout lacks). Nobody modifies them: whoever needs a combined list builds a new one.
// Most callers want KeyCatalog (working lists and conversions) rather than these.
namespace qv {

// One-byte code space (Tarn, Vell, Kiro, Morv): 185 entries each.
const QList<int> &arrayKeyCode();
const QStringList &arrayKeyQwerty();
const QStringList &arrayKeyQwertyJis();
const QStringList &arrayKeyAzerty();
const QStringList &arrayKeyQwertz();

// Keyboard part of the extended code space (Ravo): 130 entries each.
const QList<int> &arrayKeyCodeExt();
const QStringList &arrayKeyQwertyExt();
const QStringList &arrayKeyQwertyJisExt();
const QStringList &arrayKeyAzertyExt();
const QStringList &arrayKeyQwertzExt();

// Function part of the extended code space: codes 256 to 511, labels the same in every layout.
const QList<int> &arrayKeyFnCode();
const QStringList &arrayKeyFn();

// Layout names by the "keyboard" parameter: "qwerty", "qwerty-jis", "azerty", "qwertz".
const QStringList &arrayKeyboard();

} // namespace qv
