#pragma once

#include "common/Theme.h"

#include <QFont>
#include <QLabel>

namespace qv {

// A text in the tool's typeface at the given size, weight and colour. Line breaks in the
// text show as separate lines.
class TN : public QLabel
{
    Q_OBJECT
public:
    explicit TN(const QString &text, qreal size = 14, QFont::Weight weight = QFont::Normal,
                const QColor &color = Theme::nearBlack, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

} // namespace qv
