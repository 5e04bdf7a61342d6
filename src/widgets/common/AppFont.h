#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

namespace qv {

// The tool's typeface: a Japanese face, so Japanese text always takes its Japanese forms.
namespace AppFont {

// Starts reading the system's font configuration on a second thread. Qt reads it when the first
// text is measured, and on the main thread that is about a tenth of the time to the first window;
// started first thing in main(), it runs beside the making of the QApplication instead.
void prepareInBackground();
// Registers the faces compiled into every program with screens (":/font/NotoSansJP-*.otf") as
// the family "NotoSansJP", once; the first font() does it too, so tests draw with the app's face.
// False (with a warning) only when the compiled-in faces cannot be read.
bool registerFaces();
// "NotoSansJP".
QString family();
// The typeface at `size` pixels and `weight`.
QFont font(qreal size, QFont::Weight weight = QFont::Normal);
// Text locale of every text element, whatever the tool's language.
QLocale textLocale();

} // namespace AppFont
} // namespace qv
