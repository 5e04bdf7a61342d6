#pragma once

#include "catalog/ModelDescription.h"

#include <QString>

// A key text as a read builds it (see KeyAssignment): the assignment is "" (no key), a label,
// or modifiers and label joined by " + " (outer modifier, inner modifier, key).
namespace qv {

inline constexpr QLatin1String ModifierJoin{" + "};

// `keyContentUpdate`: the key text after one cell of the slot was read. A main cell replaces
// the assignment with its label; a modifier cell puts a non-empty label and " + " in front of
// the assignment (the dump lists main cells before modifier cells).
QString keyContentUpdate(const QString &currentText, const QString &slotName, const QString &label,
                         KeyCellKind kind);

} // namespace qv
