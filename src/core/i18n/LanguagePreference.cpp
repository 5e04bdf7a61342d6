#include "i18n/LanguagePreference.h"

#include <QSettings>

namespace qv::LanguagePreference {

namespace {
const char *const kKey = "language";
}

QStringList arrayLanguage()
{
    return {QStringLiteral("English"), QStringLiteral("日本語")};
}

int storedIndex()
{
    bool ok = false;
    const int index = QSettings().value(QLatin1String(kKey), 0).toInt(&ok);
    // A damaged or foreign value must not pick an entry past the end of the list.
    if (!ok || index < 0 || index >= arrayLanguage().size())
        return 0;
    return index;
}

void store(int index)
{
    QSettings settings;
    settings.setValue(QLatin1String(kKey), index);
    settings.sync();
}

AppLocale localeOfIndex(int index)
{
    return index == 1 ? AppLocale::ja : AppLocale::en;
}

int indexOfLocale(AppLocale locale)
{
    return locale == AppLocale::ja ? 1 : 0;
}

} // namespace qv::LanguagePreference
