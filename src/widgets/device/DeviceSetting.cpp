#include "device/DeviceSetting.h"

#include "catalog/ModelCatalog.h"

#include "common/TN.h"
#include "common/Theme.h"
#include "device/DeviceView.h"

#include <QVBoxLayout>

namespace qv {

namespace {

// Stands in for a model's settings screen until that screen exists: the device's picture
// and what the screen will be given.
QWidget *placeholderScreen(const QString &screenName, const QString &modelId, const QString &variant,
                           const QString &portName)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("modelScreen"));
    body->setProperty("screenName", screenName);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(40, 32, 40, 32);
    layout->setSpacing(12);
    layout->addWidget(new DeviceView(modelId, variant, body));
    layout->addWidget(new TN(screenName, 18, QFont::DemiBold, Theme::nearBlack, body));
    layout->addWidget(new TN(QStringLiteral("model: %1\nvariant: %2\nport: %3").arg(modelId, variant, portName), 14,
                             QFont::Normal, Theme::mutedText, body));
    layout->addStretch(1);
    return body;
}

} // namespace

QWidget *DeviceSetting::createModelScreen(const QString &modelId, const QString &variant, const QString &portName)
{
    const ModelDescription *model = ModelCatalog::byId(modelId);
    if (!model)
        return nullptr;
    return placeholderScreen(model->screenName, modelId, variant, portName);
}

DeviceSetting::DeviceSetting(const QString &modelId, const QString &variant, const QString &portName, QWidget *parent)
    : BaseFrame(modelId.toUpper(), nullptr, parent)
{
    setObjectName(QStringLiteral("deviceSetting"));
    QWidget *screen = createModelScreen(modelId, variant, portName);
    if (!screen) {
        screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        layout->setContentsMargins(40, 32, 40, 32);
        auto *none = new TN(QStringLiteral("None"), 14, QFont::Normal, Theme::nearBlack, screen);
        none->setObjectName(QStringLiteral("noneText"));
        layout->addWidget(none);
        layout->addStretch(1);
    }
    setContent(screen);
}

} // namespace qv
