#pragma once

#include "catalog/MemoryMap.h"

#include <QStringList>

namespace qv {

// Ravo: channel c (0..9) keeps its parameters in 13 cells from 100 + 50c; its key slots at
// 1000 + 100c + s, first modifiers at 2000 + 100c + s, second modifiers at 2050 + 100c + s and
// function flags at 6000 + 100c + s. Device-wide cells 0001 to 0005. Every address is sent as
// four digits.
class RavoMemoryMap : public MemoryMap
{
public:
    static constexpr int ChannelCount = 10;
    static constexpr int ChannelBlockStride = 50;
    static constexpr int KeyBankStride = 100;
    static constexpr int ModifierSlots = 50; // each modifier bank holds slots 0..49

    std::optional<int> mainSlot(int channel, int slot) const override;
    std::optional<int> firstModifier(int channel, int slot) const override;
    std::optional<int> secondModifier(int channel, int slot) const override;
    std::optional<int> functionFlag(int channel, int slot) const override;
    std::optional<int> channelParam(int channel, const QString &key) const override;
    std::optional<int> deviceCell(const QString &key) const override;
    int channelBase(int channel) const override;
    int addressDigits() const override { return 4; }

    // The channel parameters by offset from channelBase(): 0 "mode", 1 "led", 2 "ledR",
    // 3 "ledG", 4 "ledB", 5 "senseFwd", 6 "senseLeft", 7 "senseBwd", 8 "senseRight",
    // 9 "stickMode", 10 "wheelVel", 11 "mouseVel", 12 "rotation".
    static const QStringList &channelParamKeys();
};

} // namespace qv
