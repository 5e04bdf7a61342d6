#pragma once

#include "SheetSource.h"

#include <QFont>
#include <QLocale>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace qv {

enum class SheetPaper { A4, Letter };

// Draws one page of the sheet: the device picture, every button of the model's arrangement with
// what it sends written at it, the channel's parameters in words and the macros it uses. One
// routine for the PDF, SVG and PNG files and the screen's preview: the painter's units are
// points (1/72 inch) from the page's top-left corner, the caller scales to its device.
// Texts come from the catalogue's current language; black on white, so a black-and-white print
// loses nothing.
class SheetPainter
{
public:
    explicit SheetPainter(const SheetSource &source) : m_source(source) {}

    // The page in points: A4 595 x 842, US Letter 612 x 792.
    static QSizeF pageSize(SheetPaper paper);
    // US Letter where the locale's country uses it (the Americas' letter countries), A4 elsewhere.
    static SheetPaper paperFor(const QLocale &locale);
    // The app's typeface, falling back to the system's Noto CJK face; size in painter units.
    static QFont font(int size, bool bold = false);

    void paint(QPainter &painter, int channelIndex, const QSizeF &page) const;

private:
    const SheetSource &m_source;
};

} // namespace qv
