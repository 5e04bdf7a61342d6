#include "settings/PresetFile.h"

#include <QRegularExpression>

namespace qv {

QString PresetFile::compose(const QString &modelId, const QList<QPair<QString, QString>> &keyLines,
                            const QList<QPair<QString, int>> &paramLines)
{
    QString text = modelId.toLower();
    for (const auto &[slot, assignment] : keyLines)
        text += QLatin1Char('\n') + slot + Separator + assignment;
    for (const auto &[key, value] : paramLines)
        text += QLatin1Char('\n') + key + Separator + QString::number(value);
    return text;
}

PresetFile PresetFile::parse(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    PresetFile file;
    if (!text.isEmpty())
        file.m_lines = text.split(lineEnd);
    return file;
}

bool PresetFile::isFor(const QString &modelId) const
{
    return !m_lines.isEmpty() && m_lines.first().toLower() == modelId;
}

std::optional<QString> PresetFile::assignment(int slotIndex) const
{
    const int line = slotIndex + 1;
    if (slotIndex < 0 || line >= m_lines.size())
        return std::nullopt;
    const QString &text = m_lines.at(line);
    const qsizetype at = text.indexOf(Separator);
    if (at < 0)
        return std::nullopt;
    return text.mid(at + Separator.size());
}

PresetFile::ParamValue PresetFile::parameter(int slotCount, int position) const
{
    const int line = slotCount + 1 + position;
    if (position < 0 || line >= m_lines.size())
        return {};
    const QString &text = m_lines.at(line);
    const qsizetype at = text.indexOf(Separator);
    const QString number = at < 0 ? text : text.mid(at + Separator.size());
    bool ok = false;
    const int value = number.trimmed().toInt(&ok);
    if (!ok)
        return {ValueState::NotANumber, 0};
    return {ValueState::Value, value};
}

} // namespace qv
