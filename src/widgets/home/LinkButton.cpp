#include "home/LinkButton.h"

#include "common/AppFont.h"
#include "common/Theme.h"
#include "platform/WebAccess.h"

#include <cstdio>

namespace qv {

LinkButton::LinkButton(const QString &label, const QString &iconPath, const QString &url, QWidget *parent)
    : QPushButton(label, parent)
    , m_url(url)
{
    setFixedSize(200, 40);
    setIcon(QIcon(iconPath));
    setIconSize(QSize(22, 22));
    setFont(AppFont::font(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                 " border-radius: 8px; text-align: left; padding-left: 14px; }"
                                 "QPushButton:hover { background: %2; }"
                                 "QPushButton:pressed { background: %3; }")
                      .arg(Theme::lightBlue.name(), Theme::lightBlueHover.name(),
                           Theme::lightBlue.darker(115).name()));
    connect(this, &QPushButton::clicked, this, &LinkButton::openUrl);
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
