#pragma once

#include "catalog/MemoryMap.h"

namespace qv {

// Tarn, Vell, Kiro and Morv: channel base 100 (A) or 200 (B); key slot s at base + s, its
// first modifier at base + 50 + s and its second at base + 300 + s; channel parameters at
// base + 42 to base + 98; device-wide cells from 901 up.
class ThreeDigitMemoryMap : public MemoryMap
{
public:
    // Slots 0..41 fit below the first parameter cell (base + 42).
    static constexpr int SlotsPerBank = 42;

    std::optional<int> mainSlot(int channel, int slot) const override;
    std::optional<int> firstModifier(int channel, int slot) const override;
    std::optional<int> secondModifier(int channel, int slot) const override;
    std::optional<int> functionFlag(int channel, int slot) const override;
    std::optional<int> channelParam(int channel, const QString &key) const override;
    std::optional<int> deviceCell(const QString &key) const override;
    int channelBase(int channel) const override;
    int addressDigits() const override { return 3; }

    // Offset of a channel parameter from the base: 42 "wheelVel" ... 98 "mode"; -1 if none.
    static int paramOffset(const QString &key);
};

} // namespace qv
