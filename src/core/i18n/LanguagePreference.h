#pragma once

#include "i18n/Translations.h"

#include <QStringList>

namespace qv {

// The one stored preference: the language index at "language" (0 English, 1 Japanese),
// which is also the position in the home screen's language list.
namespace LanguagePreference {

// "English", "日本語": the language list, in the order of the stored index.
QStringList arrayLanguage();

// The stored index; a missing entry or a value outside the language list gives 0 (English).
int storedIndex();
void store(int index);

AppLocale localeOfIndex(int index);
int indexOfLocale(AppLocale locale);

} // namespace LanguagePreference
} // namespace qv
