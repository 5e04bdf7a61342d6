#pragma once

#include <QString>

namespace qv {

// What a fixed choice shows in the current language: a mode ("Game"), an LED colour or state, a
// stick emulation, a sensitivity ("High2"), a macro command kind, where a command is added
// ("Below"/"Above") and how a macro plays ("Momentary"/"Alternate"). The entry itself stays the
// value that is stored, written and compared; anything else (numbers, channels, ports) shows as
// it is.
QString choiceLabel(const QString &entry);

} // namespace qv
