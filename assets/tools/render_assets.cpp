// Renders every SVG named in a manifest into a raster file of the given pixel size.
// Manifest lines: <svg path> <output path> <width> <height>; '#' starts a comment.
// Paths are relative to the manifest's folder. A .jpg output is flattened onto white.
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

// Turns vector drawings into image files, or, with --sheet, composes images already on disk into
// one picture. The manifest loop resolves both paths of an entry and passes them here; a false
// return is only counted, so one bad entry does not stop the rest. The two modes share no state.
// The exit status is 0 for success, 1 for a failed entry or sheet, and 2 for wrong usage or a
// manifest that does not open.
static bool renderOne(const QString &svg, const QString &out, int w, int h)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(svg));
        return false;
    }
    const bool jpeg = out.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // JPEG stores no alpha, so the white has to lie under the drawing from the start.
    image.fill(jpeg ? Qt::white : Qt::transparent);
    {
        // The inner block destroys the painter before the image is converted or saved.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        // The drawing is stretched to the full rectangle, so a size with other proportions than
        // the SVG distorts it.
        renderer.render(&painter, QRectF(0, 0, w, h));
    }
    // save() does not create folders.
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (jpeg)
        return image.convertToFormat(QImage::Format_RGB32).save(out, "JPG", 90);
    // Highest zlib effort: the files ship inside the binary.
    return image.save(out, "PNG", 0);
}

// A review sheet: every file at the size a screen shows it, on the colour behind it there.
static int contactSheet(const QString &root, const QString &out)
{
    struct Item { const char *path; int w, h; QColor behind; };
    const QColor page(0xf4, 0xf5, 0xf7), panel(0x1f, 0x6f, 0xd1), linkButton(0x5a, 0xa9, 0xf0);
    const Item items[] = {
        {"asset/tarn/img/tarnKey.png", 300, 200, page}, {"asset/vell/img/VellKey.jpg", 300, 240, page},
        {"asset/kiro/img/KeyStd.png", 300, 240, page}, {"asset/kiro/img/KeyFlip.png", 300, 240, page},
        {"asset/morv/img/KeyRH.png", 300, 280, page}, {"asset/morv/img/KeyLH.png", 300, 280, page},
        {"asset/ravo/img/KeyStd.png", 300, 250, page}, {"asset/ravo/img/KeyFlip.png", 300, 250, page},
        {"asset/img/icon/qv-tarn.png", 100, 100, Qt::white}, {"asset/img/icon/qv-vell.png", 100, 100, Qt::white},
        {"asset/img/icon/qv-kiro.png", 100, 100, Qt::white}, {"asset/img/icon/qv-morv.png", 100, 100, Qt::white},
        {"asset/img/icon/qv-ravo.png", 100, 100, Qt::white}, {"asset/img/no_image.png", 100, 100, Qt::white},
        {"asset/img/icon/qv-device.png", 180, 30, panel}, {"asset/img/stick-view.png", 133, 83, page},
        {"asset/img/app-icon.png", 64, 64, page}, {"asset/img/refresh.png", 24, 24, panel},
        {"asset/img/link/home.png", 24, 24, linkButton}, {"asset/img/link/hammer.png", 24, 24, linkButton},
        {"asset/img/link/youtube.png", 24, 24, linkButton}, {"asset/img/link/twitter.png", 24, 24, linkButton},
    };
    const int columns = 4, cell = 320;
    const int count = int(sizeof items / sizeof items[0]);
    QList<int> rowTop{0};
    for (int i = 0; i < count; i += columns) {
        int tallest = 0;
        for (int j = i; j < qMin(count, i + columns); ++j)
            tallest = qMax(tallest, items[j].h);
        // 50 holds the 10 above the image and the label's baseline 22 below it. The first row's
        // tallest item is 240, so the second starts at 290; the entry after the last row is the
        // sheet's height.
        rowTop.append(rowTop.last() + tallest + 50);
    }
    QImage sheet(columns * cell, rowTop.last(), QImage::Format_RGB32);
    sheet.fill(QColor(0xd8, 0xdb, 0xe0));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int i = 0; i < count; ++i) {
        const QRect box((i % columns) * cell + 10, rowTop[i / columns] + 10, items[i].w, items[i].h);
        // Painted first, so that transparent parts of the image show this colour.
        p.fillRect(box.adjusted(-6, -6, 6, 6), items[i].behind);
        QImage image(QDir(root).filePath(QString::fromLatin1(items[i].path)));
        // cover-fit, as the device view shows it
        const QSize scaled = image.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // The image covers the box and the overhang is cropped evenly: a 400x300 file for a
        // 300x200 box becomes 300x225, and the copy starts 12 pixels down.
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(box, image, QRect((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2,
                                      box.width(), box.height()));
        p.setPen(Qt::black);
        p.drawText(box.left(), box.top() + items[i].h + 22, QString::fromLatin1(items[i].path));
    }
    p.end();
    return sheet.save(out) ? 0 : 1;
}

int main(int argc, char **argv)
{
    // Has to precede the application object, because Qt picks its platform plugin while
    // constructing it; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--sheet")
        return contactSheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_assets <manifest> | --sheet <resource folder> <out.png>\n");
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
        // Everything from the first '#' on is dropped, so a path cannot contain one.
        const QString line = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        // Runs of spaces act as one separator; a path with a space in it yields too many fields
        // and is rejected below.
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 4) {
            std::fprintf(stderr, "bad line: %s\n", qPrintable(line));
            ++failures;
            continue;
        }
        const QString out = base.filePath(f[1]);
        // toInt() gives 0 for text that is no number; the image is then null, its save fails and
        // the entry counts as a failure.
        if (!renderOne(base.filePath(f[0]), out, f[2].toInt(), f[3].toInt()))
            ++failures;
        else
            std::printf("%s\n", qPrintable(QDir::current().relativeFilePath(out)));
    }
    return failures == 0 ? 0 : 1;
}
