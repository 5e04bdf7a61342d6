#pragma once

#include <QColor>
#include <QPushButton>

namespace qv {

// A push button filled with one colour and white text: lighter under the pointer, darker while
// pressed, with a ring while it has the keyboard focus. Every coloured action button of the tool
// (OK, Cancel, Update, Calibration, ...) is one of these, so they all look and react alike.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    ColorButton(const QString &text, const QColor &color, QWidget *parent = nullptr);

    // Sets the text as shown: an "&" stays an "&" instead of marking a shortcut letter.
    void setLabel(const QString &text);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setCornerRadius(int radius);
    // Text size in pixels, medium weight (default 12).
    void setTextSize(qreal size);

private:
    void applyStyle();

    QColor m_color;
    int m_radius = 6;
};

} // namespace qv
