#pragma once

#include "common/TN.h"

#include <QList>
#include <QPair>
#include <QPointer>

namespace qv {

class BaseFrame;
class DevicePresence;

// The line a device tool screen shows when its device is unplugged: "device disconnected",
// with the controls that would write switched off until the same model answers on the same
// port again (then it says the device is back and gives the controls their state back).
class DeviceGoneNotice : public TN
{
    Q_OBJECT
public:
    DeviceGoneNotice(const QString &portName, const QString &modelId, QWidget *parent = nullptr);

    // Made and put at the top of `screen`'s body (its layout must be a box layout).
    static DeviceGoneNotice *addTo(BaseFrame *screen, const QString &portName, const QString &modelId);

    // Switched off while the device is away.
    void guard(QWidget *control) { m_guarded << control; }
    bool deviceAway() const { return m_away; }
    DevicePresence *presence() const { return m_presence; }

Q_SIGNALS:
    void deviceBack();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showState();
    void wentAway();
    void cameBack(const QString &portName);

    QString m_portName;
    DevicePresence *m_presence;
    bool m_away = false;
    bool m_back = false;
    QList<QPointer<QWidget>> m_guarded;
    QList<QPair<QPointer<QWidget>, bool>> m_before; // each guarded control's state when it went
};

} // namespace qv
