#pragma once

#include <QString>

namespace qv {

// Message texts of the settings workflows. Catalogue entries come from Translations; the few
// texts that the catalogue does not hold (yet) fall back to the English and Japanese given here,
// so a message is never silently empty.
namespace SettingsTexts {

QString text(const QString &flatKey);
QString text(const QString &flatKey, const QString &param);

// The refusal of a preset of another model: Ravo shows a fixed two-line text in every language.
QString foreignPreset(bool twoLineText);

} // namespace SettingsTexts
} // namespace qv
