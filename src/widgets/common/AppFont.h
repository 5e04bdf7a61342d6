#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

namespace qv {

// The tool's typeface: Noto Sans CJK JP, so Japanese text always takes its Japanese forms.
namespace AppFont {

QString family();
// The typeface at `size` pixels and `weight`.
QFont font(qreal size, QFont::Weight weight = QFont::Normal);
// Text locale of every text element, whatever the tool's language.
QLocale textLocale();

} // namespace AppFont
} // namespace qv
