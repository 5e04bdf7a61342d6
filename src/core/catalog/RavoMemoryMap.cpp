/*
 * Computes four-digit cell addresses from a channel plus a slot or parameter key, by arithmetic on
 * fixed bases. Each lookup checks its input before calculating and returns nullopt for a channel,
 * slot or key outside the map, so callers must test the result before using it as an address.
 * channelBase() alone does no checking.
 */
#include "catalog/RavoMemoryMap.h"

#include <QHash>

namespace qv {

namespace {

bool validChannel(int channel)
{
    return channel >= 0 && channel < RavoMemoryMap::ChannelCount;
}

} // namespace

const QStringList &RavoMemoryMap::channelParamKeys()
{
    // The position in this list is the cell offset, so an entry inserted in the middle would move
    // each later parameter to another cell.
    static const QStringList keys = {
        QStringLiteral("mode"),      QStringLiteral("led"),        QStringLiteral("ledR"),
        QStringLiteral("ledG"),      QStringLiteral("ledB"),       QStringLiteral("senseFwd"),
        QStringLiteral("senseLeft"), QStringLiteral("senseBwd"),   QStringLiteral("senseRight"),
        QStringLiteral("stickMode"), QStringLiteral("wheelVel"),   QStringLiteral("mouseVel"),
        QStringLiteral("rotation"),
    };
    return keys;
}

int RavoMemoryMap::channelBase(int channel) const
{
    return 100 + ChannelBlockStride * channel;
}

std::optional<int> RavoMemoryMap::mainSlot(int channel, int slot) const
{
    if (!validChannel(channel) || slot < 0 || slot >= KeyBankStride)
        return std::nullopt;
    return 1000 + KeyBankStride * channel + slot;
}

std::optional<int> RavoMemoryMap::firstModifier(int channel, int slot) const
{
    if (!validChannel(channel) || slot < 0 || slot >= ModifierSlots)
        return std::nullopt;
    return 2000 + KeyBankStride * channel + slot;
}

std::optional<int> RavoMemoryMap::secondModifier(int channel, int slot) const
{
    if (!validChannel(channel) || slot < 0 || slot >= ModifierSlots)
        return std::nullopt;
    // Both modifier banks share one stride of 100: channel 3, slot 7 has its modifiers at 2307 and
    // 2357. A slot of 50 or more would run from the first bank into the second.
    return 2000 + ModifierSlots + KeyBankStride * channel + slot;
}

std::optional<int> RavoMemoryMap::functionFlag(int channel, int slot) const
{
    if (!validChannel(channel) || slot < 0 || slot >= KeyBankStride)
        return std::nullopt;
    return 6000 + KeyBankStride * channel + slot;
}

std::optional<int> RavoMemoryMap::channelParam(int channel, const QString &key) const
{
    // indexOf() gives -1 for an unknown key. For channel 2, "ledB" has offset 4 and so cell 204.
    const int offset = int(channelParamKeys().indexOf(key));
    if (!validChannel(channel) || offset < 0)
        return std::nullopt;
    return channelBase(channel) + offset;
}

std::optional<int> RavoMemoryMap::deviceCell(const QString &key) const
{
    static const QHash<QString, int> cells = {
        {QStringLiteral("stickX"), 1},   {QStringLiteral("stickY"), 2},
        {QStringLiteral("stickAngle"), 3}, {QStringLiteral("keyboard"), 4},
        {QStringLiteral("releaseWait"), 5},
    };
    const auto it = cells.constFind(key);
    if (it == cells.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace qv
