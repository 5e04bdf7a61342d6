#include "catalog/BoardUsbIds.h"

namespace qv {

namespace {

using Kind = BoardUsbId::Kind;

// Tarn, Vell, Kiro and Morv run on ATmega32U4 boards of the Leonardo and Micro kind, which
// appear under either Arduino vendor id; a firmware update restarts them into the avr109 boot
// loader, which has a product id of its own. Ravo runs on an UNO R4 Minima, updated over DFU.
const QList<BoardUsbId> table = {
    {0x2341, 0x8036, Kind::Serial, "Arduino Leonardo"},
    {0x2341, 0x0036, Kind::Serial, "Arduino Leonardo (boot loader)"},
    {0x2341, 0x8037, Kind::Serial, "Arduino Micro"},
    {0x2341, 0x0037, Kind::Serial, "Arduino Micro (boot loader)"},
    {0x2a03, 0x8036, Kind::Serial, "Arduino Leonardo"},
    {0x2a03, 0x0036, Kind::Serial, "Arduino Leonardo (boot loader)"},
    {0x2a03, 0x8037, Kind::Serial, "Arduino Micro"},
    {0x2a03, 0x0037, Kind::Serial, "Arduino Micro (boot loader)"},
    {0x2341, 0x0069, Kind::Serial, "UNO R4 Minima"},
    {0x2341, 0x0369, Kind::Dfu, "UNO R4 Minima (DFU boot loader)"},
};

} // namespace

const QList<BoardUsbId> &boardUsbIds()
{
    return table;
}

const BoardUsbId *findBoardUsbId(int vendorId, int productId)
{
    for (const BoardUsbId &row : table) {
        if (row.vendorId == vendorId && row.productId == productId)
            return &row;
    }
    return nullptr;
}

QString usbIdText(int vendorId, int productId)
{
    return QStringLiteral("%1:%2").arg(vendorId, 4, 16, QLatin1Char('0')).arg(productId, 4, 16, QLatin1Char('0'));
}

} // namespace qv
