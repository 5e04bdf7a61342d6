/*
 * Maps raw cell values to params values, mainly by giving the unset marker a default that depends
 * on the parameter.
 */
#include "catalog/ReadConversions.h"

namespace qv {

namespace {
constexpr int Unset = 255;
}

int convertReadValue(ReadConversion conversion, int value)
{
    switch (conversion) {
    case ReadConversion::AsIs:
        return value;
    case ReadConversion::WheelSpeed:
        return value == Unset ? 0 : value;
    case ReadConversion::MouseSpeed:
        return value == Unset ? 50 : value;
    case ReadConversion::Rotation:
        // Any set value, 0 included, becomes 1.
        return value == Unset ? Unset : 1;
    case ReadConversion::LedCondition:
        return value == Unset ? 1 : value;
    case ReadConversion::LedColorA:
        // The two colour cells read in opposite senses, so an unset cell gives each channel its
        // own colour.
        return value == Unset ? 0 : 1;
    case ReadConversion::LedColorB:
        return value == Unset ? 1 : 0;
    }
    return value;
}

std::optional<int> layoutForKeyboardValue(int value)
{
    if (value == 0 || value == Unset)
        return 0;
    if (value >= 1 && value <= 3)
        return value;
    return std::nullopt;
}

} // namespace qv
