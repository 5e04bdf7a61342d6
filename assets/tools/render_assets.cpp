// Renders every SVG named in a manifest into a raster file of the given pixel size.
// Manifest lines: <svg path> <output path> <width> <height>; '#' starts a comment.
// Paths are relative to the manifest's folder. A .jpg output is flattened onto white.
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

static bool renderOne(const QString &svg, const QString &out, int w, int h)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(svg));
        return false;
    }
    const bool jpeg = out.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(jpeg ? Qt::white : Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, w, h));
    }
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (jpeg)
        return image.convertToFormat(QImage::Format_RGB32).save(out, "JPG", 90);
    // Highest zlib effort: the files ship inside the binary.
    return image.save(out, "PNG", 0);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_assets <manifest>\n");
        return 2;
    }
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    const QDir base = QFileInfo(manifest).absoluteDir();
    QTextStream in(&manifest);
    int failures = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 4) {
            std::fprintf(stderr, "bad line: %s\n", qPrintable(line));
            ++failures;
            continue;
        }
        const QString out = base.filePath(f[1]);
        if (!renderOne(base.filePath(f[0]), out, f[2].toInt(), f[3].toInt()))
            ++failures;
        else
            std::printf("%s\n", qPrintable(QDir::current().relativeFilePath(out)));
    }
    return failures == 0 ? 0 : 1;
}
