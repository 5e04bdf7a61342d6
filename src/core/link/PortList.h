#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct PortInfo
{
    QString name;         // the system's port name, as libserialport lists it
    QString manufacturer; // USB manufacturer string; empty when the port has none
    QString product;      // USB product string; empty when the port has none
    bool candidate = false; // may be a device: gets an identification card
    int usbVendorId = -1;   // USB vendor and product id; -1 when the port is no USB port
    int usbProductId = -1;
    QString serialNumber; // USB serial number; empty when the system gives none
};

// True when a USB manufacturer string names a device board: it contains "Arduino", with
// that exact case, anywhere in it. An empty string is no candidate.
bool isCandidateManufacturer(const QString &manufacturer);

// The serial ports in the order libserialport lists them (empty when listing fails),
// followed by the names of QV_EXTRA_PORTS as candidates (a simulator on a pseudo-terminal,
// which libserialport never lists).
QList<PortInfo> listSerialPorts();

// listSerialPorts() with the QV_EXTRA_PORTS names kept only while their path exists: the ports
// that count as plugged in (the home screen and the port watcher), so a test or the simulator
// plugs and unplugs by creating and removing the path.
QList<PortInfo> listPresentPorts();

// Marks the candidates of `listed` and appends `extraNames` not already listed as candidates.
QList<PortInfo> withCandidates(QList<PortInfo> listed, const QStringList &extraNames);

} // namespace qv
