/*
 * Places each channel's cells at fixed offsets from a base of 100 or 200 and returns nullopt for
 * input outside the map. channelBase() treats any channel but 1 as the first, so the lookups check
 * the channel themselves. Device-wide cells come from a table of their own, without a channel.
 */
#include "catalog/ThreeDigitMemoryMap.h"

#include <QHash>

namespace qv {

namespace {

bool validChannel(int channel)
{
    return channel == 0 || channel == 1;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < ThreeDigitMemoryMap::SlotsPerBank;
}

} // namespace

int ThreeDigitMemoryMap::channelBase(int channel) const
{
    return channel == 1 ? 200 : 100;
}

std::optional<int> ThreeDigitMemoryMap::mainSlot(int channel, int slot) const
{
    if (!validChannel(channel) || !validSlot(slot))
        return std::nullopt;
    return channelBase(channel) + slot;
}

std::optional<int> ThreeDigitMemoryMap::firstModifier(int channel, int slot) const
{
    if (!validChannel(channel) || !validSlot(slot))
        return std::nullopt;
    return channelBase(channel) + 50 + slot;
}

std::optional<int> ThreeDigitMemoryMap::secondModifier(int channel, int slot) const
{
    if (!validChannel(channel) || !validSlot(slot))
        return std::nullopt;
    // Second modifiers lie beyond both channel blocks: slot 5 has its key, first and second
    // modifier at 105, 155 and 405 on channel 0, and at 205, 255 and 505 on channel 1.
    return channelBase(channel) + 300 + slot;
}

std::optional<int> ThreeDigitMemoryMap::functionFlag(int, int) const
{
    // There are no flag cells here, so ChannelReader::keepCells() leaves the main cells as they
    // were read.
    return std::nullopt;
}

int ThreeDigitMemoryMap::paramOffset(const QString &key)
{
    // Offsets 42 to 47 fill the gap between the key slots and the first modifiers, which end at
    // 91.
    static const QHash<QString, int> offsets = {
        {QStringLiteral("wheelVel"), 42},   {QStringLiteral("senseFwd"), 43},
        {QStringLiteral("senseLeft"), 44},  {QStringLiteral("senseBwd"), 45},
        {QStringLiteral("senseRight"), 46}, {QStringLiteral("stickMode"), 47},
        {QStringLiteral("rotation"), 96},   {QStringLiteral("mouseVel"), 97},
        {QStringLiteral("mode"), 98},
    };
    return offsets.value(key, -1);
}

std::optional<int> ThreeDigitMemoryMap::channelParam(int channel, const QString &key) const
{
    const int offset = paramOffset(key);
    // An unknown key gives -1, which unchecked would become cell 99 or 199.
    if (!validChannel(channel) || offset < 0)
        return std::nullopt;
    return channelBase(channel) + offset;
}

std::optional<int> ThreeDigitMemoryMap::deviceCell(const QString &key) const
{
    static const QHash<QString, int> cells = {
        {QStringLiteral("led"), 901},    {QStringLiteral("stickX"), 902},
        {QStringLiteral("stickY"), 903}, {QStringLiteral("stickAngle"), 904},
        {QStringLiteral("ledA"), 905},   {QStringLiteral("ledB"), 906},
        {QStringLiteral("keyboard"), 907},
    };
    const auto it = cells.constFind(key);
    if (it == cells.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace qv
