/*
 * Shows one channel of a sheet as a scaled page centred in the widget. show() stores what to draw
 * and schedules a repaint; without a source or a matching channel only the background appears.
 */
#include "sheet/SheetPreview.h"

#include "common/Theme.h"

#include <QPainter>

namespace qv {

SheetPreview::SheetPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sheetPreview"));
    setMinimumSize(300, 420);
}

void SheetPreview::show(const SheetSource &source, int channelIndex, SheetPaper paper)
{
    m_source = source;
    m_channel = channelIndex;
    m_paper = paper;
    update();
}

void SheetPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground);
    if (!m_source || m_channel >= m_source->channels.size())
        return;
    const QSizeF page = SheetPainter::pageSize(m_paper);
    // The tighter side decides: a 600 x 800 page in a 308 x 508 widget gets min(0.5, 0.625) = 0.5.
    const qreal scale = std::min((width() - 8) / page.width(), (height() - 8) / page.height());
    const QSizeF shown = page * scale;
    painter.translate((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter.fillRect(QRectF(QPointF(2, 2), shown), QColor(0, 0, 0, 40)); // a faint shadow under the paper
    painter.scale(scale, scale);
    SheetPainter(*m_source).paint(painter, m_channel, page);
}

} // namespace qv
