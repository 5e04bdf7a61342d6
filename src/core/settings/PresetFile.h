#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// The preset text format: the model id on the first line, then one line per key slot
// ("slot :_ assignment") and one per parameter ("key :_ value"), joined by line feeds with
// none after the last line. Reading accepts line feeds, CR LF pairs and lone carriage returns.
class PresetFile
{
public:
    static inline const QString Separator = QStringLiteral(" :_ ");

    static QString compose(const QString &modelId, const QList<QPair<QString, QString>> &keyLines,
                           const QList<QPair<QString, int>> &paramLines);
    static PresetFile parse(const QString &text);

    const QStringList &lines() const { return m_lines; }

    // True when the first line, in lower case, is the model id.
    bool isFor(const QString &modelId) const;

    // Assignment of the key slot with this index (line 2 holds slot 0). Nothing when the line is
    // missing or lacks the separator: such a slot is skipped rather than guessed.
    std::optional<QString> assignment(int slotIndex) const;

    enum class ValueState { Value, Missing, NotANumber };
    struct ParamValue
    {
        ValueState state = ValueState::Missing;
        int value = 0; // 0 when missing, as the format prescribes
    };
    // The parameter at `position` of the model's preset order, after `slotCount` key lines:
    // the text after the separator, or the whole line when it has none.
    ParamValue parameter(int slotCount, int position) const;

private:
    QStringList m_lines;
};

} // namespace qv
