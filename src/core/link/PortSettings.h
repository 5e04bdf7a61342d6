#pragma once

#include <QString>

namespace qv {

// The one USB product that runs at the higher rate; every other port, and one without a product, at 9600.
inline constexpr char FastBoardProduct[] = "UNO R4 Minima";
inline constexpr int FastBaudRate = 115200;
inline constexpr int DefaultBaudRate = 9600;

// 8 data bits, no parity, 1 stop bit and DTR on are fixed; only the rate depends on the board.
struct PortSettings
{
    int baudRate = DefaultBaudRate;
    int dataBits = 8;
    bool dtr = true;

    static PortSettings forProduct(const QString &usbProduct)
    {
        PortSettings settings;
        settings.baudRate = usbProduct == QLatin1String(FastBoardProduct) ? FastBaudRate : DefaultBaudRate;
        return settings;
    }
};

} // namespace qv
