#include "device/DeviceTools.h"

#include "firmware/FirmUpdate.h"
#include "macro/MacroEditor.h"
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
    case DeviceMenuAction::AllKeyClear:
    case DeviceMenuAction::BackUpDevice:
    case DeviceMenuAction::RestoreDevice:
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
    default:
        return textKey(action).mid(int(sizeof("main2.")) - 1);
    }
}

} // namespace DeviceTools

} // namespace qv
