#pragma once

#include <QList>
#include <QString>

namespace qv {

// The USB ids of the boards the keypads are built on, in their normal run and in the boot loader
// a firmware update switches them to. The udev rules are written from this table and
// `qvtool doctor` recognises boards by it: it is the only list of these ids.
struct BoardUsbId
{
    enum class Kind {
        Serial, // a serial port (the running firmware, or the avr109 boot loader)
        Dfu,    // a USB DFU device without a serial port (reached by dfu-util)
    };

    quint16 vendorId;
    quint16 productId;
    Kind kind;
    const char *board; // what the id stands for, e.g. "Arduino Leonardo (boot loader)"
};

const QList<BoardUsbId> &boardUsbIds();

// The row of a vendor/product pair; nullptr when it is no keypad board.
const BoardUsbId *findBoardUsbId(int vendorId, int productId);

// "2341:8036", as lsusb and udev write an id.
QString usbIdText(int vendorId, int productId);

} // namespace qv
