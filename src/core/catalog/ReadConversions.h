#pragma once

#include "catalog/ModelDescription.h"

#include <optional>

namespace qv {

// 255 marks a cell that was never set. These turn what a read brings into params values.
int convertReadValue(ReadConversion conversion, int value);

// The keyboard layout that an answer to "keyboard" (or a read of the layout cell) chooses:
// 0 and 255 give 0 ("qwerty"), 1 to 3 themselves; any other value chooses nothing, and the
// layout of the previous read stays.
std::optional<int> layoutForKeyboardValue(int value);

} // namespace qv
