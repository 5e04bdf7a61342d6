/*
 * Passes message lookups on to the translation catalogue, except for one refusal whose two-line
 * form is a fixed literal and so stays the same in every language.
 */
#include "settings/SettingsTexts.h"

#include "i18n/Translations.h"

namespace qv::SettingsTexts {

QString text(const QString &flatKey)
{
    return Translations::text(flatKey);
}

QString text(const QString &flatKey, const QString &param)
{
    return Translations::text(flatKey, param);
}

QString foreignPreset(bool twoLineText)
{
    if (twoLineText)
        return QStringLiteral("Error:\nThe preset file is not for this device.");
    return text(QStringLiteral("main2.errDevice"));
}

} // namespace qv::SettingsTexts
