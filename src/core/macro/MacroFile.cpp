#include "macro/MacroFile.h"

#include "macro/MacroCommand.h"

#include <optional>

namespace qv::MacroFile {

namespace {

const QChar LineBreak = QLatin1Char('\n');
constexpr int FirstCommandLine = 4; // 0-based: the model id, iteration, mode, "0"

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString format(const QString &modelId, const Macro &macro)
{
    QStringList lines{modelId, QString::number(macro.iteration), QString::number(macro.macroMode),
                      QStringLiteral("0")};
    lines += macro.commands;
    return lines.join(LineBreak);
}

ReadResult parse(const QString &given, const QString &modelId, const Macro &current)
{
    // A file saved on Windows or passed through a mail ends its lines with CR LF: the same macro.
    QString text = given;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ReadResult result;
    // Fewer than three lines, or another model's file: told without cutting the whole text into
    // lines (a file is tried against each model in turn).
    if (text.isEmpty() || text.count(LineBreak) < 2)
        return result;
    if (text.left(text.indexOf(LineBreak)).toLower() != modelId.toLower()) {
        result.status = ReadStatus::WrongDevice;
        return result;
    }
    const QStringList lines = text.split(LineBreak);
    const std::optional<int> iteration = wholeNumber(lines.at(1));
    const std::optional<int> mode = wholeNumber(lines.at(2));
    // The mode goes to the device as it stands: Momentary (0) or Alternate (1), nothing else.
    if (!iteration || !mode || *mode < 0 || *mode >= MacroCommand::iterationMode().size())
        return result;
    result.status = ReadStatus::Loaded;
    result.macro = current;
    result.macro.iteration = *iteration;
    result.macro.macroMode = *mode;
    result.macro.commands.clear();
    for (int i = FirstCommandLine; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            result.macro.commands.append(lines.at(i));
    }
    return result;
}

} // namespace qv::MacroFile
