#pragma once

#include "keyselection/InputPage.h"

namespace qv {

// The number pad, mouse actions and volume keys, the device functions of the connected model,
// then the combination rows.
class InputNumPad : public InputPage
{
    Q_OBJECT
public:
    explicit InputNumPad(InputContext context, QWidget *parent = nullptr);

private:
    QWidget *numericBlock();
    QWidget *mouseBlock();
    QWidget *volumeBlock();
    void addDeviceControl(QBoxLayout *page);
    void addKeys(QBoxLayout *row, const QStringList &usLabels, KeyCap::Tone tone, int width, int height);
    void addNum(QBoxLayout *row, const QString &text, int width, int height);
};

} // namespace qv
