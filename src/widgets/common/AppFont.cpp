#include "common/AppFont.h"

#include <QFontDatabase>
#include <QResource>
#include <QtMath>

#include <fontconfig/fontconfig.h>

#include <thread>

namespace qv::AppFont {

namespace {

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

namespace {
bool registerOnce()
{
    // Qt's first use of the font database reads the configuration too: wait for the reading
    // begun above rather than do it twice.
    g_fontConfigReader.finish();
    bool all = true;
    for (const char *weight : {"Regular", "Bold"}) {
        const QResource face(QStringLiteral(":/font/NotoSansJP-%1.otf").arg(QLatin1String(weight)));
        if (!face.isValid() || face.compressionAlgorithm() != QResource::NoCompression) {
            all = false;
            continue;
        }
        // Raw data over the compiled-in bytes: nothing is copied, and only the glyphs drawn are
        // ever paged in (loading the file by name would read all of it into memory).
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(face.data()), face.size());
        all = QFontDatabase::addApplicationFontFromData(data) >= 0 && all;
    }
    if (!all)
        qWarning("the typeface NotoSansJP compiled into the program cannot be registered");
    return all;
}
} // namespace

bool registerFaces()
{
    static const bool registered = registerOnce();
    return registered;
}

QString family()
{
    registerFaces();
    return QStringLiteral("NotoSansJP");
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
