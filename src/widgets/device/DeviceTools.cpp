#include "device/DeviceTools.h"

#include "firmware/FirmUpdate.h"
#include "macro/MacroEditor.h"
#include "sheet/SheetScreen.h"
#include "catalog/ModelCatalog.h"
#include "keys/KeyAssignment.h"
#include "stick/StickAdjust.h"

namespace qv {

namespace DeviceTools {

Screen *open(DeviceMenuAction action, const DeviceToolContext &context)
{
    switch (action) {
    case DeviceMenuAction::StickAdjustment:
        return new StickAdjust(context.portName, context.modelId);
    case DeviceMenuAction::FirmwareUpdate: {
        auto *screen = new FirmUpdate(context.portName, context.modelId);
        // The settings read asked the device for its version with the channel.
        if (context.params.contains(QStringLiteral("version")))
            screen->setDeviceVersion(QString::number(context.params.value(QStringLiteral("version"))));
        return screen;
    }
    case DeviceMenuAction::MacroEditor:
        return new MacroEditor(context.portName, context.modelId, context.layoutLabels, context.params);
    case DeviceMenuAction::PrintSheet:
        if (const ModelDescription *model = ModelCatalog::byId(context.modelId)) {
            SheetChannel shown;
            shown.channel = model->channels.value(context.params.value(QStringLiteral("channel")));
            shown.params = context.params;
            for (const QString &slot : model->functions)
                shown.assignments.insert(slot, KeyAssignment::fromKeyText(slot, context.keyTexts.value(slot)).assignment);
            return new SheetScreen(context.portName, *model, context.variant, shown);
        }
        break;
    case DeviceMenuAction::AllKeyClear:
    case DeviceMenuAction::BackUpDevice:
    case DeviceMenuAction::RestoreDevice:
    case DeviceMenuAction::History:
        break;
    }
    return nullptr;
}

QString textKey(DeviceMenuAction action)
{
    switch (action) {
    case DeviceMenuAction::FirmwareUpdate:
        return QStringLiteral("main2.firmwareUpdate");
    case DeviceMenuAction::StickAdjustment:
        return QStringLiteral("main2.stickAdjustment");
    case DeviceMenuAction::MacroEditor:
        return QStringLiteral("main2.macroEditor");
    case DeviceMenuAction::AllKeyClear:
        return QStringLiteral("main2.allKeyClear");
    case DeviceMenuAction::BackUpDevice:
        return QStringLiteral("backup.backUp");
    case DeviceMenuAction::RestoreDevice:
        return QStringLiteral("backup.restore");
    case DeviceMenuAction::PrintSheet:
        return QStringLiteral("sheet.printSheet");
    case DeviceMenuAction::History:
        return QStringLiteral("history.menu");
    }
    return {};
}

QString objectName(DeviceMenuAction action)
{
    switch (action) {
    case DeviceMenuAction::BackUpDevice:
        return QStringLiteral("backUpDevice");
    case DeviceMenuAction::RestoreDevice:
        return QStringLiteral("restoreDevice");
    case DeviceMenuAction::PrintSheet:
        return QStringLiteral("printSheet");
    case DeviceMenuAction::History:
        return QStringLiteral("history");
    default:
        return textKey(action).mid(int(sizeof("main2.")) - 1);
    }
}

} // namespace DeviceTools

} // namespace qv
