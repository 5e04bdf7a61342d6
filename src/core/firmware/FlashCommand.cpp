/*
 * Picks the flashing tool for a model and turns a located copy of that tool into a program with
 * its arguments. A FlashProgram carries the copy's paths and origin from the lookup to the command
 * builders. Paths and commands are joined as text without a look at the disk, so the caller checks
 * that the files exist.
 */
#include "firmware/FlashCommand.h"

#include "catalog/ModelCatalog.h"

namespace qv {

FlashTool flashToolFor(const QString &modelId)
{
    // The image format the model's firmware comes in decides the tool: Intel HEX for the
    // ATmega32U4 boards' boot loader (avrdude), a raw image for the DFU boot loader.
    const ModelDescription *model = ModelCatalog::find(modelId);
    if (!model)
        return FlashTool::None;
    if (model->firmwareSuffix == QLatin1String(".hex"))
        return FlashTool::Avrdude;
    if (model->firmwareSuffix == QLatin1String(".bin"))
        return FlashTool::DfuUtil;
    // A known model with any other suffix ends like an unknown one; neededTools answers None with
    // both tools.
    return FlashTool::None;
}

FlashProgram updaterFolderProgram(FlashTool tool, const QString &updaterFolder)
{
    FlashProgram program;
    program.origin = FlashProgram::Origin::UpdaterFolder;
    if (tool == FlashTool::Avrdude) {
        program.path = updaterFolder + QStringLiteral("/avrdude");
        program.config = updaterFolder + QStringLiteral("/avrdude.conf");
    } else if (tool == FlashTool::DfuUtil) {
        program.path = updaterFolder + QStringLiteral("/dfu-util");
    }
    return program;
}

ToolCommand avrdudeCommand(const FlashProgram &avrdude, const QString &bootPort, const QString &imagePath)
{
    return {avrdude.path,
            {QStringLiteral("-C") + avrdude.config, QStringLiteral("-v"),
             QStringLiteral("-patmega32u4"), QStringLiteral("-cavr109"), QStringLiteral("-P") + bootPort,
             QStringLiteral("-b57600"), QStringLiteral("-D"), QStringLiteral("-Uflash:w:") + imagePath + QStringLiteral(":i")}};
}

ToolCommand dfuCommand(const FlashProgram &dfuUtil, const QString &imagePath)
{
    ToolCommand command{dfuUtil.path,
                        {QStringLiteral("--device"), QStringLiteral("0x2341:0x0069,:0x0369"), QStringLiteral("-D"), imagePath,
                         QStringLiteral("-a0")}};
    // FlashProgram starts out with the UpdaterFolder origin, so a system copy must have its origin
    // set or it gets this option too.
    if (dfuUtil.origin == FlashProgram::Origin::UpdaterFolder)
        command.arguments << QStringLiteral("-Q");
    return command;
}

QString displayCommand(const ToolCommand &command)
{
    QStringList words;
    for (const QString &word : QStringList{command.program} + command.arguments) {
        // An empty word is quoted as well, or it would vanish from the printed line.
        if (!word.isEmpty() && !word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('\'')) && !word.contains(QLatin1Char('"'))) {
            words << word;
            continue;
        }
        QString quoted = word;
        // Single quotes allow no escape inside them, so the quote is closed, an escaped one added
        // and the quote reopened: it's becomes 'it'\''s'.
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        words << QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    return words.join(QLatin1Char(' '));
}

} // namespace qv
