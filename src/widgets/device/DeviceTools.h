#pragma once

#include "catalog/ScreenLayout.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

class Screen;

// What a tool of the Device Menu is opened with.
struct DeviceToolContext
{
    QString portName;
    QString modelId;
    QStringList layoutLabels;
    QMap<QString, int> params;
    QString variant;
    QMap<QString, QString> keyTexts; // the shown channel's "slot : assignment" texts
};

// The one place that makes the Device Menu's tool screens (All Key Clear, the backup, the
// restore and the history are no screens: the settings screen runs them through its settings model).
namespace DeviceTools {

Screen *open(DeviceMenuAction action, const DeviceToolContext &context);
// The catalogue key of a menu button's text.
QString textKey(DeviceMenuAction action);
// The object name of a menu button ("firmwareUpdate", ...).
QString objectName(DeviceMenuAction action);

} // namespace DeviceTools

} // namespace qv
