/*
 * Paints a combo box by hand as elided text plus a chevron, without calling the base class's
 * painting, so no native frame or arrow appears. sizeHint and paintEvent share the chevron
 * constants, which keeps the width asked for in step with the width drawn.
 */
#include "common/ChevronComboBox.h"

#include "common/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {
constexpr int kChevronWidth = 10;
constexpr int kChevronGap = 5; // space left of the chevron
} // namespace

ChevronComboBox::ChevronComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize ChevronComboBox::sizeHint() const
{
    int width = 0;
    // Measures every entry, not just the current one, so the width does not jump with the
    // selection; with no entries it comes to 0 + 5 + 10 + 4 = 19.
    for (int i = 0; i < count(); ++i)
        width = qMax(width, fontMetrics().horizontalAdvance(itemText(i)));
    return {width + kChevronGap + kChevronWidth + 4, fontMetrics().height() + 6};
}

QSize ChevronComboBox::minimumSizeHint() const
{
    return sizeHint();
}

void ChevronComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Switched off (a device that could not be read): faded, so it does not look live.
    if (!isEnabled())
        p.setOpacity(0.45);
    const QRect textRect = rect().adjusted(0, 0, -(kChevronGap + kChevronWidth), 0);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));

    // At width 100 the centre is 94 and the right tip 99, which leaves room for the round cap of
    // the 1.8 wide pen.
    const qreal cx = width() - kChevronWidth / 2.0 - 1;
    const qreal cy = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(cx - kChevronWidth / 2.0, cy - 2.5);
    chevron.lineTo(cx, cy + 2.5);
    chevron.lineTo(cx + kChevronWidth / 2.0, cy - 2.5);
    p.setPen(QPen(hasFocus() ? Theme::panelBlue : Theme::mutedText, 1.8, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

} // namespace qv
