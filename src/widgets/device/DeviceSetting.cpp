#include "device/DeviceSetting.h"

#include "common/TN.h"
#include "common/Theme.h"
#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "device/ModelSettingsScreen.h"

#include <QVBoxLayout>

namespace qv {

QWidget *DeviceSetting::createModelScreen(const QString &modelId, const QString &variant, const QString &portName)
{
    // TarnView ... RavoView: one screen, built from the model's description and layout.
    const ModelDescription *model = ModelCatalog::find(modelId);
    if (!model || model->id != modelId)
        return nullptr;
    const ScreenLayout *layout = ScreenLayout::of(*model);
    if (!layout)
        return nullptr;
    return new ModelSettingsScreen(*model, *layout, variant, portName);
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
    if (auto *settings = qobject_cast<ModelSettingsScreen *>(screen)) {
        settings->setOverlayHost(this);
        // Pinned under the scrolling body: the answer to a write is seen whatever is in view.
        setFooter(settings->messageLine());
    }
}

} // namespace qv
