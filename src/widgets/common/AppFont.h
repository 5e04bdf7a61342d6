#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

namespace qv {

// The tool's typeface: a Japanese face, so Japanese text always takes its Japanese forms.
namespace AppFont {

// Registers the faces the app carries (":/font/NotoSansJP-*.otf") as the family "NotoSansJP";
// false when the app has none, and the system's "Noto Sans CJK JP" stays the typeface.
bool registerFaces();
QString family();
// The typeface at `size` pixels and `weight`.
QFont font(qreal size, QFont::Weight weight = QFont::Normal);
// Text locale of every text element, whatever the tool's language.
QLocale textLocale();

} // namespace AppFont
} // namespace qv
