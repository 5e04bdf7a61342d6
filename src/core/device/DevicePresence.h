#pragma once

#include "link/PortList.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace qv {

class PortWatcher;

// Whether the device a screen was opened for is still there. Follows the port watcher: the
// port going away is gone(); a port coming back under the same name, or under another name
// with the same USB serial number, is asked "ready;" (the device check), and only the same
// model makes it back(). Another model there is otherModel(), and stays gone for the screen.
// A port the watcher never listed (a screen opened on a name it does not follow) never goes.
class DevicePresence : public QObject
{
    Q_OBJECT
public:
    // `watcher` null: PortWatcher::shared().
    DevicePresence(QString portName, QString modelId, PortWatcher *watcher = nullptr, QObject *parent = nullptr);
    ~DevicePresence() override;

    bool present() const { return m_present; }
    // The port the device is on (the new name after it came back under another one).
    const QString &portName() const { return m_portName; }
    // The device's model after it came back: an empty id accepts any model of the catalogue.
    void setModelId(const QString &modelId) { m_modelId = modelId; }
    // While false (a firmware update flashing, which takes the device away on purpose), the
    // port's going is not reported and a port that comes is not asked anything.
    // Turned on again with the port still away, it reports gone().
    void setReporting(bool on);

Q_SIGNALS:
    void gone();
    void back(const QString &portName);
    void otherModel(const QString &portName, const QString &modelId);

private:
    void portAdded(const PortInfo &port);
    void portRemoved(const PortInfo &port);
    QCoro::Task<void> confirm(QString portName);

    QPointer<PortWatcher> m_watcher;
    QString m_portName;
    QString m_modelId;
    QString m_serialNumber;
    bool m_present = true;
    bool m_reporting = true;
    int m_attempt = 0; // a newer arrival ends an older check's retries
};

} // namespace qv
