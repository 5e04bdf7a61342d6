#pragma once

#include <QString>

namespace qv {

struct ModelDescription;
struct ParamDescription;

// A parameter and its value in the user's language, in the words the settings screen uses.
namespace ParamTexts {

// The control's caption on one line; where several controls share a caption (the four
// sensitivities, Ravo's red, green and blue) the part of this one follows: "Sensitivity Forward",
// "LED Color R".
QString name(const ModelDescription &model, const ParamDescription &param);

// What the control shows for a params value: the entry ("Game", "High4"), "On"/"Off", the
// number; "not set" for a cell never set, and the number itself for a value it cannot show.
QString value(const ParamDescription &param, int value);

} // namespace ParamTexts
} // namespace qv
