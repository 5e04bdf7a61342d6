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

// Which copy of a flashing tool runs: the system's own (its package) or the one from the
// vendor's updater archive. The argument list differs by one option (see dfuCommand).
struct FlashProgram
{
    enum class Origin { UpdaterFolder, System };
    Origin origin = Origin::UpdaterFolder;
    QString path;   // the program
    QString config; // avrdude's avrdude.conf; "" for dfu-util
};

// The updater folder's copy: <folder>/avrdude with <folder>/avrdude.conf, or <folder>/dfu-util.
FlashProgram updaterFolderProgram(FlashTool tool, const QString &updaterFolder);

// <avrdude> -C<avrdude.conf> -v -patmega32u4 -cavr109 -P<boot port> -b57600 -D -Uflash:w:<image>:i
ToolCommand avrdudeCommand(const FlashProgram &avrdude, const QString &bootPort, const QString &imagePath);

// <dfu-util> --device 0x2341:0x0069,:0x0369 -D <image> -a0 [-Q]: the board is found by its USB ids
// (normal operation and DFU mode), so no port is named. "-Q" only for the vendor's build: the
// dfu-util of the distributions refuses it as an unknown option.
ToolCommand dfuCommand(const FlashProgram &dfuUtil, const QString &imagePath);

// The command line as a person would type it, for the console.
QString displayCommand(const ToolCommand &command);

} // namespace qv
