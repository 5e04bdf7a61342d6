#include "common/AppFont.h"

#include <QtMath>

namespace qv::AppFont {

QString family()
{
    return QStringLiteral("Noto Sans CJK JP");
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
