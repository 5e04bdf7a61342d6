// Build-time tool: decodes a picture and writes its pixels ready to draw (see common/Picture.h),
// so the screens shown at start need no picture decoding and no picture format plugins.
//   qv-bake-picture IN.png OUT
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv-bake-picture IN OUT\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "qv-bake-picture: cannot read %s\n", argv[1]);
        return 1;
    }
    const QImage pixels = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "qv-bake-picture: cannot write %s\n", argv[2]);
        return 1;
    }
    // Magic, then width and height as 32-bit little-endian numbers, then the rows without padding.
    QByteArray header("QVARGB32", 8);
    for (const quint32 value : {quint32(pixels.width()), quint32(pixels.height())}) {
        for (int shift = 0; shift < 32; shift += 8)
            header.append(char((value >> shift) & 0xff));
    }
    out.write(header);
    for (int y = 0; y < pixels.height(); ++y) {
        // Each pixel as the 32-bit number Qt keeps in memory, in this machine's byte order: the
        // tool is built and run on the same machine.
        out.write(reinterpret_cast<const char *>(pixels.constScanLine(y)), qint64(pixels.width()) * 4);
    }
    return out.error() == QFile::NoError ? 0 : 1;
}
