/*
 * Builds on the virtual address routines: the cell lookups choose which one to ask, and the text
 * routines turn an address into its wire form.
 */
#include "catalog/MemoryMap.h"

namespace qv {

std::optional<int> MemoryMap::keyCell(int channel, int slot, int kind) const
{
    switch (kind) {
    case 0:
        return mainSlot(channel, slot);
    case 1:
        return firstModifier(channel, slot);
    case 2:
        return secondModifier(channel, slot);
    default:
        return std::nullopt;
    }
}

std::optional<int> MemoryMap::paramCell(int channel, const QString &key) const
{
    // Asking the channel first lets one model keep "led" per channel while others answer it
    // device-wide.
    if (auto cell = channelParam(channel, key))
        return cell;
    return deviceCell(key);
}

QString MemoryMap::addressText(int address) const
{
    return QStringLiteral("%1").arg(address, addressDigits(), 10, QLatin1Char('0'));
}

QString MemoryMap::writeCommand(int address, int value) const
{
    return addressText(address) + QString::number(value) + QLatin1Char(';');
}

} // namespace qv
