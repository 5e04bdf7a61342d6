#include "home/LinkButton.h"

#include "common/AppFont.h"
#include "common/Picture.h"
#include "common/Theme.h"
#include "platform/WebAccess.h"

#include <QPainter>

#include <cstdio>

namespace qv {

LinkButton::LinkButton(const QString &label, const QString &iconPath, const QString &url, QWidget *parent)
    : QPushButton(label, parent)
    , m_url(url)
{
    setFixedSize(200, 40);
    setIcon(Picture::icon(iconPath));
    setIconSize(QSize(22, 22));
    setFont(AppFont::font(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // Drawn by paintEvent rather than through a style sheet, which would bring Qt's style sheet
    // machinery into the start of the app (the home screen is the first thing shown).
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &LinkButton::openUrl);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = isDown() ? Theme::lightBlue.darker(115) : underMouse() ? Theme::lightBlueHover : Theme::lightBlue;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    int x = kPaddingLeft;
    if (!icon().isNull()) {
        const QSize size = iconSize();
        icon().paint(&p, QRect(QPoint(x, (height() - size.height()) / 2), size));
        x += size.width() + kIconGap;
    }
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect().adjusted(x, 0, -kPaddingLeft, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

void LinkButton::openUrl()
{
    try {
        webAccess(m_url);
    } catch (const WebAccessError &e) {
        // The click simply ends; the reason goes to the console only.
        std::printf("%s\n", e.what());
        std::fflush(stdout);
    }
}

} // namespace qv
