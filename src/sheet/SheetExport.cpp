/*
 * Turns sheets into PDF, SVG or PNG files, with SheetPainter doing the drawing in points of 1/72
 * inch. Each writer maps those points to its device: SVG takes them unchanged, while PNG and paged
 * devices scale the painter. A PDF collects the channels as pages of one file, whereas the other
 * formats make one file per channel, stopping at the first that fails.
 */
#include "SheetExport.h"

#include "catalog/ModelDescription.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace qv::SheetExport {

namespace {

QPageSize pageSizeOf(SheetPaper paper)
{
    return QPageSize(paper == SheetPaper::Letter ? QPageSize::Letter : QPageSize::A4);
}

SheetPaper paperOf(const QPageLayout &layout)
{
    return layout.pageSize().id() == QPageSize::Letter ? SheetPaper::Letter : SheetPaper::A4;
}

bool writeSvg(const SheetSource &source, int channel, SheetPaper paper, const QString &path)
{
    const QSizeF page = SheetPainter::pageSize(paper);
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(page.toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), page));
    // At 72 dpi one SVG unit is one point, so no scaling is needed.
    svg.setResolution(72);
    svg.setTitle(source.model->name + QLatin1Char(' ') + source.channels.at(channel).channel);
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    SheetPainter(source).paint(painter, channel, page);
    return painter.end();
}

bool writePng(const SheetSource &source, int channel, SheetPaper paper, const QString &path)
{
    const QSizeF page = SheetPainter::pageSize(paper);
    // 300 / 72 is about 4.17, which makes a Letter page of 612 x 792 points 2550 x 3300 pixels.
    const qreal scale = PngDpi / 72.0;
    QImage image((page * scale).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(PngDpi / 0.0254));
    image.setDotsPerMeterY(qRound(PngDpi / 0.0254));
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.scale(scale, scale);
        SheetPainter(source).paint(painter, channel, page);
    }
    return image.save(path, "PNG");
}

} // namespace

std::optional<SheetFormat> formatNamed(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("pdf"))
        return SheetFormat::Pdf;
    if (lower == QLatin1String("svg"))
        return SheetFormat::Svg;
    if (lower == QLatin1String("png"))
        return SheetFormat::Png;
    return std::nullopt;
}

QStringList fileNames(const SheetSource &source, const QList<int> &channels, SheetFormat format, const QString &path)
{
    if (format == SheetFormat::Pdf || channels.size() == 1)
        return {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The suffix is cut from the whole path, so the folder stays in the stem: "out/sheet.svg"
    // gives "out/sheet".
    const QString stem = path.left(path.size() - suffix.size());
    QStringList names;
    for (int channel : channels)
        names.append(stem + QLatin1Char('-') + source.channels.at(channel).channel + suffix);
    return names;
}

bool paintPages(QPagedPaintDevice &device, const SheetSource &source, const QList<int> &channels)
{
    const QSizeF page = SheetPainter::pageSize(paperOf(device.pageLayout()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The device's page in its own pixels, taken as points of the sheet.
    const qreal scale = device.width() / page.width();
    bool first = true;
    for (int channel : channels) {
        // begin has already opened the first page, so newPage is called only between channels.
        if (!first && !device.newPage())
            return false;
        first = false;
        // Without save and restore the scales would multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        SheetPainter(source).paint(painter, channel, page);
        painter.restore();
    }
    return painter.end();
}

bool write(const SheetSource &source, const QList<int> &channels, SheetFormat format, SheetPaper paper,
           const QString &path, QString *error)
{
    const QStringList names = fileNames(source, channels, format, path);
    auto failed = [error](const QString &name) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(name);
        return false;
    };
    if (format == SheetFormat::Pdf) {
        QPdfWriter pdf(path);
        pdf.setResolution(PngDpi);
        pdf.setCreator(QStringLiteral("qvtool"));
        pdf.setTitle(source.model->name);
        // Set before painting, since paintPages reads the paper back from the device. The margins
        // are zero because the sheet brings its own and the scale is taken from the full page
        // width.
        pdf.setPageLayout(QPageLayout(pageSizeOf(paper), QPageLayout::Portrait, QMarginsF()));
        return paintPages(pdf, source, channels) || failed(path);
    }
    for (int i = 0; i < channels.size(); ++i) {
        const bool ok = format == SheetFormat::Svg ? writeSvg(source, channels.at(i), paper, names.at(i))
                                                   : writePng(source, channels.at(i), paper, names.at(i));
        if (!ok)
            return failed(names.at(i));
    }
    return true;
}

} // namespace qv::SheetExport
