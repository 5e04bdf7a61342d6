// Placeholder until the generated catalogue lands: answers every key with nothing.
#include "i18n/Translations.h"

namespace qv {

Translations &Translations::instance()
{
    static Translations translations;
    return translations;
}

void Translations::setLocale(AppLocale locale)
{
    if (m_locale == locale)
        return;
    m_locale = locale;
    Q_EMIT localeChanged();
}

std::optional<QString> Translations::lookup(const QString &)
{
    return std::nullopt;
}

QString Translations::text(const QString &flatKey)
{
    return lookup(flatKey).value_or(QString());
}

QString Translations::text(const QString &flatKey, qint64 param)
{
    return text(flatKey).arg(param);
}

QString Translations::text(const QString &flatKey, const QString &param)
{
    return text(flatKey).arg(param);
}

} // namespace qv
