#include "common/TN.h"

#include "common/AppFont.h"

namespace qv {

TN::TN(const QString &text, qreal size, QFont::Weight weight, const QColor &color, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(AppFont::font(size, weight));
    setLocale(AppFont::textLocale());
    setColor(color);
}

void TN::setColor(const QColor &color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

} // namespace qv
