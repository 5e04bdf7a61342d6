#pragma once

#include "common/BaseFrame.h"

#include <QString>

namespace qv {

// The device screen: the common frame titled with the upper-cased model id, holding the
// model's settings screen ("None" for a model id outside the table).
class DeviceSetting : public BaseFrame
{
    Q_OBJECT
public:
    DeviceSetting(const QString &modelId, const QString &variant, const QString &portName, QWidget *parent = nullptr);

    // The model's screen, or nullptr for a model id outside the table.
    static QWidget *createModelScreen(const QString &modelId, const QString &variant, const QString &portName);
};

} // namespace qv
