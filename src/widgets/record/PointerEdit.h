#pragma once

#include "common/BaseFrame.h"
#include "device/RecordWrite.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QVBoxLayout;

namespace qv {

class ColorButton;
class DeviceGoneNotice;
class DropdownItem;
class MessageLine;
class TN;

// The record editor: writes one raw record, typed by hand, to a device port. It lists the
// ports as the home screen does (USB manufacturer containing "Arduino", plus QV_EXTRA_PORTS),
// the first one chosen; Modify sends A + B + ";" and "complete;" to the chosen port, checking
// first that the port is still one of them. Without such a port the screen says so and Modify
// sends nothing.
class PointerEdit : public BaseFrame
{
    Q_OBJECT
public:
    // `listPorts` replaces the system's port enumeration (the home screen passes its own).
    explicit PointerEdit(RecordWrite::PortLister listPorts = {}, QWidget *parent = nullptr);

    const QStringList &arduinoPorts() const { return m_arduinoPorts; }
    QString selectedPort() const { return m_selectedPort; }
    QString recordA() const { return m_recordA; }
    QString recordB() const { return m_recordB; }
    QString message() const;

    // The port selector's handler; `key` ("address") is not used.
    void changeAddress(const QString &key, const QString &port);
    // The Modify button.
    QCoro::Task<void> flashEEPROM();
    void textUpdate(const QString &text, int seconds, bool failure);

protected:
    void retranslate() override;

private:
    QWidget *buildBody();
    void refresh();
    // "device disconnected" while the selected port is away, with the write switched off.
    void followSelectedPort();

    RecordWrite::PortLister m_listPorts;
    QStringList m_arduinoPorts;
    QString m_selectedPort;
    QString m_recordA;
    QString m_recordB;
    MessageLine *m_message = nullptr;

    TN *m_warning = nullptr;
    TN *m_channelLabel = nullptr;
    DropdownItem *m_ports = nullptr;
    TN *m_noPort = nullptr;
    TN *m_dataHeading = nullptr;
    TN *m_recordALabel = nullptr;
    TN *m_recordBLabel = nullptr;
    QLineEdit *m_recordAField = nullptr;
    QLineEdit *m_recordBField = nullptr;
    TN *m_messageLabel = nullptr;
    ColorButton *m_modify = nullptr;
    QPointer<DeviceGoneNotice> m_gone; // follows the selected port
    QVBoxLayout *m_goneRow = nullptr;
};

} // namespace qv
