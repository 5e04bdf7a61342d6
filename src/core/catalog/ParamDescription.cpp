/*
 * Translates between what a control reports, the number written to its cell and the number kept in
 * params. encode goes from the control to both numbers, and controlValue goes from the params
 * number back to the control; each chooses its rule by kind and returns nothing for a value it
 * can't represent. isNotSet covers the exception, a 255 that must be kept though the control has
 * no such value.
 */
#include "catalog/ParamDescription.h"

#include <cmath>

namespace qv {

namespace {

// A real bool is taken directly; everything else is compared as text, so the number 1 and " On "
// both count as checked. Unknown text gives nothing rather than off.
std::optional<bool> checkState(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("on") || text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("off") || text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

std::optional<ParamValue> ParamDescription::encode(const QVariant &value) const
{
    switch (kind) {
    case ParamKind::Choice: {
        // The entry text must match exactly, including case.
        const int index = int(choices.indexOf(value.toString()));
        if (index < 0)
            return std::nullopt;
        if (ownColour < 0)
            return ParamValue{index, index};
        // With ownColour 1, choosing entry 1 writes 255 and stores 1, while entry 0 writes and
        // stores 0.
        return ParamValue{index == ownColour ? 255 : 0, index};
    }
    case ParamKind::Slider: {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        // A bool converts to a number, so it is refused by type. The range test is negated so that
        // NaN, which fails every comparison, is refused too.
        if (!isNumber || value.typeId() == QMetaType::Bool || !(number >= minimum && number <= maximum))
            return std::nullopt;
        // Since both limits are whole numbers, rounding after the test can't leave the range: 99.6
        // with a maximum of 100 becomes 100.
        const int rounded = int(std::lround(number));
        return ParamValue{rounded, rounded};
    }
    case ParamKind::CheckBox: {
        const std::optional<bool> checked = checkState(value);
        if (!checked)
            return std::nullopt;
        const int cell = *checked ? onValue : offValue;
        return ParamValue{cell, cell};
    }
    case ParamKind::NumberField: {
        bool isNumber = false;
        // Parsed as text, so "3.5" is refused here, where a slider would round it to 4.
        const int number = value.toString().toInt(&isNumber);
        if (!isNumber || number < minimum || number > maximum)
            return std::nullopt;
        return ParamValue{number, number};
    }
    }
    return std::nullopt;
}

std::optional<QVariant> ParamDescription::controlValue(int stored) const
{
    switch (kind) {
    case ParamKind::Choice:
        if (stored < 0 || stored >= choices.size())
            return std::nullopt;
        return QVariant(choices.at(stored));
    case ParamKind::Slider:
        if (stored < minimum || stored > maximum)
            return std::nullopt;
        return QVariant(stored);
    case ParamKind::CheckBox:
        // Besides on and off, the value before any read (0) and a cell never set (255) show as
        // off; any other number is no state of the box.
        if (stored != onValue && stored != offValue && stored != 0 && stored != 255)
            return std::nullopt;
        return QVariant(stored == onValue);
    case ParamKind::NumberField:
        if (stored < minimum || stored > maximum)
            return std::nullopt;
        return QVariant(QString::number(stored));
    }
    return std::nullopt;
}

bool ParamDescription::isNotSet(int stored) const
{
    if (stored != NotSet)
        return false;
    // 255 counts as not set only if the control can't mean it: true for a slider from 0 to 100,
    // false for one up to 300 or a box whose onValue is 255.
    switch (kind) {
    case ParamKind::Choice:
        return stored >= choices.size();
    case ParamKind::Slider:
    case ParamKind::NumberField:
        return stored < minimum || stored > maximum;
    case ParamKind::CheckBox:
        return stored != onValue && stored != offValue;
    }
    return false;
}

QString ParamDescription::expectedValues() const
{
    switch (kind) {
    case ParamKind::Choice:
        return choices.join(QStringLiteral(", "));
    case ParamKind::Slider:
        return QStringLiteral("a number from %1 to %2").arg(minimum).arg(maximum);
    case ParamKind::NumberField:
        return QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum);
    case ParamKind::CheckBox:
        return QStringLiteral("on or off");
    }
    return {};
}

} // namespace qv
