/*
 * Words a parameter's caption and value from its description and the translations. name() adds a
 * suffix only where the caption alone would be ambiguous on a channel. value() first rules out
 * unset and unshowable values, then words the rest by the kind of control.
 */
#include "settings/ParamTexts.h"

#include "catalog/ModelDescription.h"
#include "i18n/ChoiceLabels.h"
#include "i18n/Translations.h"

#include <algorithm>

namespace qv::ParamTexts {

namespace {

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

QString name(const ModelDescription &model, const ParamDescription &param)
{
    const QString caption = oneLine(Translations::text(param.labelKey));
    // The count includes param itself, so above 1 means another control on the same channel has
    // this label.
    const bool shared = std::count_if(model.parameters.cbegin(), model.parameters.cend(), [&](const ParamDescription &p) {
                            return p.labelKey == param.labelKey && p.channel == param.channel;
                        })
                        > 1;
    if (!shared)
        return caption;
    // The sensitivities' directions have names of their own; otherwise the key's last word ("R").
    const QString directionKey = QStringLiteral("main2.") + param.key;
    if (Translations::lookup(directionKey))
        return caption + QLatin1Char(' ') + Translations::text(directionKey);
    // In "ledR" the first capital is at index 3, so mid(3) adds "R".
    const auto word = std::find_if(param.key.cbegin(), param.key.cend(), [](QChar c) { return c.isUpper(); });
    return caption + QLatin1Char(' ') + param.key.mid(word - param.key.cbegin());
}

QString value(const ParamDescription &param, int value)
{
    if (param.isNotSet(value))
        return Translations::text(QStringLiteral("sheet.notSet"));
    const std::optional<QVariant> shown = param.controlValue(value);
    if (!shown)
        return QString::number(value);
    switch (param.kind) {
    case ParamKind::Choice:
        // Entry labels are looked up by the stored value; without them the control's own entry
        // text goes through choiceLabel().
        if (!param.entryLabelKeys.isEmpty())
            return oneLine(Translations::text(param.entryLabelKeys.value(value)));
        return choiceLabel(shown->toString());
    case ParamKind::CheckBox:
        return Translations::text(shown->toBool() ? QStringLiteral("sheet.on") : QStringLiteral("sheet.off"));
    case ParamKind::Slider:
    case ParamKind::NumberField:
        return shown->toString();
    }
    return shown->toString();
}

} // namespace qv::ParamTexts
