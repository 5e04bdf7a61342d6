#include "home/DeviceCheck.h"

#include "common/TN.h"
#include "common/Theme.h"

#include <QHBoxLayout>
#include <QTimer>

namespace qv {

DeviceCheck::DeviceCheck(const QString &portName, QWidget *parent)
    : QFrame(parent)
    , m_portName(portName)
{
    setObjectName(QStringLiteral("deviceCheck"));
    setStyleSheet(QStringLiteral("#deviceCheck { background: white; border: 1px solid %1;"
                                 " border-radius: 10px; }")
                      .arg(Theme::divider.name()));
    setMinimumHeight(96);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(new TN(portName, 16, QFont::DemiBold, Theme::nearBlack, this));
    layout->addStretch(1);
    QTimer::singleShot(0, this, &DeviceCheck::loadingFinished);
}

} // namespace qv
