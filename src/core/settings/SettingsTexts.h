#pragma once

#include <QString>

namespace qv {

// Message texts of the settings workflows, all taken from the string catalogue.
namespace SettingsTexts {

QString text(const QString &flatKey);
QString text(const QString &flatKey, const QString &param);

// The refusal of a preset of another model: Ravo shows a fixed two-line text in every language.
QString foreignPreset(bool twoLineText);

} // namespace SettingsTexts
} // namespace qv
