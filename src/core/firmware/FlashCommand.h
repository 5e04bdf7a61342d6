#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Which outside program writes a model's firmware: avrdude for the four boards with the avr109
// boot loader (Intel HEX images), dfu-util for Ravo's board (raw .bin images).
enum class FlashTool { None, Avrdude, DfuUtil };

FlashTool flashToolFor(const QString &modelId);

// A program with its argument list. It is started directly, never through a shell, so blanks or
// quotes in a folder or file name stay inside their argument.
struct ToolCommand
{
    QString program;
    QStringList arguments;
};

// <updater>/avrdude -C<updater>/avrdude.conf -v -patmega32u4 -cavr109 -P<boot port> -b57600 -D
// -Uflash:w:<image>:i
ToolCommand avrdudeCommand(const QString &updaterFolder, const QString &bootPort, const QString &imagePath);

// <updater>/dfu-util --device 0x2341:0x0069,:0x0369 -D <image> -a0 -Q: the board is found by its
// USB ids (normal operation and DFU mode), so no port is named.
ToolCommand dfuCommand(const QString &updaterFolder, const QString &imagePath);

// The command line as a person would type it, for the console.
QString displayCommand(const ToolCommand &command);

} // namespace qv
