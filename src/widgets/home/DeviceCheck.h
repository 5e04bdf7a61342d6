#pragma once

#include <QFrame>
#include <QString>

namespace qv {

// The identification card of one candidate port on the home screen. For now it only shows
// the port's name and reports at once that its run has ended.
class DeviceCheck : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceCheck(const QString &portName, QWidget *parent = nullptr);

    QString portName() const { return m_portName; }

Q_SIGNALS:
    // The card's run has ended; the home screen takes its loading overlay away.
    void loadingFinished();

private:
    QString m_portName;
};

} // namespace qv
