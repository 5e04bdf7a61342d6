#include "firmware/FlashCommand.h"

namespace qv {

FlashTool flashToolFor(const QString &modelId)
{
    static const QStringList avrModels = {QStringLiteral("qv-tarn"), QStringLiteral("qv-vell"),
                                          QStringLiteral("qv-kiro"), QStringLiteral("qv-morv")};
    if (avrModels.contains(modelId))
        return FlashTool::Avrdude;
    if (modelId == QLatin1String("qv-ravo"))
        return FlashTool::DfuUtil;
    return FlashTool::None;
}

ToolCommand avrdudeCommand(const QString &updaterFolder, const QString &bootPort, const QString &imagePath)
{
    return {updaterFolder + QStringLiteral("/avrdude"),
            {QStringLiteral("-C") + updaterFolder + QStringLiteral("/avrdude.conf"), QStringLiteral("-v"),
             QStringLiteral("-patmega32u4"), QStringLiteral("-cavr109"), QStringLiteral("-P") + bootPort,
             QStringLiteral("-b57600"), QStringLiteral("-D"), QStringLiteral("-Uflash:w:") + imagePath + QStringLiteral(":i")}};
}

ToolCommand dfuCommand(const QString &updaterFolder, const QString &imagePath)
{
    return {updaterFolder + QStringLiteral("/dfu-util"),
            {QStringLiteral("--device"), QStringLiteral("0x2341:0x0069,:0x0369"), QStringLiteral("-D"), imagePath,
             QStringLiteral("-a0"), QStringLiteral("-Q")}};
}

QString displayCommand(const ToolCommand &command)
{
    QStringList words;
    for (const QString &word : QStringList{command.program} + command.arguments) {
        if (!word.isEmpty() && !word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('\'')) && !word.contains(QLatin1Char('"'))) {
            words << word;
            continue;
        }
        QString quoted = word;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        words << QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    return words.join(QLatin1Char(' '));
}

} // namespace qv
