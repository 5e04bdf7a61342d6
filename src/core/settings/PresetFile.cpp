/*
 * Turns a model's keys and parameters into preset text, and such text back into lines. parse()
 * only cuts and checks nothing; the accessors then find their line by position. The names before
 * the separator are not compared, so the caller's order must match the one composed.
 */
#include "settings/PresetFile.h"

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
    // Cut by hand at CR LF, CR or LF: a regular expression split cost several allocations a line.
    PresetFile file;
    if (text.isEmpty())
        return file;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        file.m_lines.append(text.sliced(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line and shift every
        // later slot.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break; text ending in a line feed gives an empty last line here.
    file.m_lines.append(text.sliced(start));
    return file;
}

bool PresetFile::isFor(const QString &modelId) const
{
    // Only the file's line is lowered, so modelId must already be in lower case.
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
    // With 10 slots, parameter 0 is at index 11: the model id at 0, the keys at 1 to 10.
    const int line = slotCount + 1 + position;
    if (position < 0 || line >= m_lines.size())
        return {};
    const QString &text = m_lines.at(line);
    const qsizetype at = text.indexOf(Separator);
    const QStringView number = at < 0 ? QStringView(text) : QStringView(text).mid(at + Separator.size());
    bool ok = false;
    const int value = number.trimmed().toInt(&ok);
    if (!ok)
        return {ValueState::NotANumber, 0};
    return {ValueState::Value, value};
}

} // namespace qv
