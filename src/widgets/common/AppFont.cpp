#include "common/AppFont.h"

#include <QFontDatabase>
#include <QResource>
#include <QtMath>

#include <fontconfig/fontconfig.h>

#include <thread>

namespace qv::AppFont {

namespace {
bool g_ownFaces = false;

// Joined before the faces are registered, and at the latest when the program ends.
struct FontConfigReader
{
    std::thread thread;
    void finish()
    {
        if (thread.joinable())
            thread.join();
    }
    ~FontConfigReader() { finish(); }
} g_fontConfigReader;
} // namespace

void prepareInBackground()
{
    if (!g_fontConfigReader.thread.joinable())
        g_fontConfigReader.thread = std::thread([] { FcInit(); });
}

bool registerFaces()
{
    // Qt's first use of the font database reads the configuration too: wait for the reading
    // begun above rather than do it twice.
    g_fontConfigReader.finish();
    bool any = false;
    for (const char *weight : {"Regular", "Bold"}) {
        const QResource face(QStringLiteral(":/font/NotoSansJP-%1.otf").arg(QLatin1String(weight)));
        if (!face.isValid() || face.compressionAlgorithm() != QResource::NoCompression)
            continue;
        // Raw data over the compiled-in bytes: nothing is copied, and only the glyphs drawn are
        // ever paged in (loading the file by name would read all of it into memory).
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(face.data()), face.size());
        any = QFontDatabase::addApplicationFontFromData(data) >= 0 || any;
    }
    g_ownFaces = any;
    return any;
}

QString family()
{
    return g_ownFaces ? QStringLiteral("NotoSansJP") : QStringLiteral("Noto Sans CJK JP");
}

QFont font(qreal size, QFont::Weight weight)
{
    QFont f(family());
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(weight);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QLocale textLocale()
{
    return QLocale(QLocale::Japanese, QLocale::Japan);
}

} // namespace qv::AppFont
