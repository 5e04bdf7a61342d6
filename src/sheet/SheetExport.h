#pragma once

#include "SheetPainter.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace qv {

enum class SheetFormat { Pdf, Svg, Png };

// Writes sheets as files through Qt's own painters: QPdfWriter, QSvgGenerator, QImage.
namespace SheetExport {

// The PNG's resolution.
inline constexpr int PngDpi = 300;

// "pdf", "svg", "png" -> the format; nothing for another text.
std::optional<SheetFormat> formatNamed(const QString &name);

// The files `write` makes for these channels: `path` itself for a PDF or a single channel;
// otherwise one file per channel, named after it ("sheet.svg" -> "sheet-A.svg", "sheet-B.svg").
QStringList fileNames(const SheetSource &source, const QList<int> &channels, SheetFormat format, const QString &path);

// Draws `channels` (indexes into source.channels), one page each, on a paged device that is
// already set up: a QPdfWriter, or the print dialog's printer.
bool paintPages(QPagedPaintDevice &device, const SheetSource &source, const QList<int> &channels);

// Writes the files; on failure `error` names what could not be written and the files already
// written are left as they are. A PDF holds one page per channel.
bool write(const SheetSource &source, const QList<int> &channels, SheetFormat format, SheetPaper paper,
           const QString &path, QString *error);

} // namespace SheetExport
} // namespace qv
