/*
 * Provides a flat coloured button whose hover, pressed, focus and disabled looks derive from one
 * base colour. The constructor and the colour and radius setters end in applyStyle, which rewrites
 * the whole style sheet from m_color and m_radius, so a new value must be stored before that call.
 */
#include "common/ColorButton.h"

#include "common/AppFont.h"

namespace qv {

ColorButton::ColorButton(const QString &text, const QColor &color, QWidget *parent)
    : QPushButton(parent)
    , m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setFont(AppFont::font(12, QFont::Medium));
    setLabel(text);
    applyStyle();
}

void ColorButton::setLabel(const QString &text)
{
    setText(QString(text).replace(u'&', QStringLiteral("&&")));
}

void ColorButton::setColor(const QColor &color)
{
    m_color = color;
    applyStyle();
}

void ColorButton::setCornerRadius(int radius)
{
    m_radius = radius;
    applyStyle();
}

void ColorButton::setTextSize(qreal size)
{
    setFont(AppFont::font(size, QFont::Medium));
}

void ColorButton::applyStyle()
{
    // The numbers, not the order in the text, pick the arguments: %4 is the radius, %5 the
    // disabled fill, and %3 serves both the pressed fill and the focus ring.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %4px;"
                                 " padding: 0 10px; }"
                                 "QPushButton:hover { background: %2; }"
                                 "QPushButton:pressed { background: %3; }"
                                 "QPushButton:focus { border: 2px solid %3; }"
                                 "QPushButton:disabled { background: %5; }")
                      .arg(m_color.name(), m_color.lighter(110).name(), m_color.darker(130).name(),
                           QString::number(m_radius), m_color.lighter(150).name()));
}

} // namespace qv
