/*
 * Builds the list of serial ports from libserialport's enumeration plus the configured extra
 * names. Both public listings enumerate the system's ports anew and pass them through
 * withCandidates(), which alone sets the candidate flag; they differ only in whether an extra name
 * must exist as a path.
 */
#include "link/PortList.h"

#include "platform/BuildSettings.h"

#include <QFileInfo>

#include <libserialport.h>

namespace qv {

namespace {

QString fromC(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QList<PortInfo> listSystemPorts()
{
    QList<PortInfo> ports;
    struct sp_port **list = nullptr;
    if (sp_list_ports(&list) != SP_OK || !list)
        return ports;
    // The array ends with a null pointer; no count comes with it.
    for (int i = 0; list[i]; ++i) {
        PortInfo info;
        info.name = fromC(sp_get_port_name(list[i]));
        // Only USB ports carry these strings; the calls give NULL for the others.
        if (sp_get_port_transport(list[i]) == SP_TRANSPORT_USB) {
            info.manufacturer = fromC(sp_get_port_usb_manufacturer(list[i]));
            info.product = fromC(sp_get_port_usb_product(list[i]));
            // Filled through locals, so the entry's ids stay -1 when the call fails.
            int vendorId = 0;
            int productId = 0;
            if (sp_get_port_usb_vid_pid(list[i], &vendorId, &productId) == SP_OK) {
                info.usbVendorId = vendorId;
                info.usbProductId = productId;
            }
            info.serialNumber = fromC(sp_get_port_usb_serial(list[i]));
        }
        ports << info;
    }
    // Frees the ports and their strings together; the entries built above hold their own QString
    // copies.
    sp_free_port_list(list);
    return ports;
}

} // namespace

bool isCandidateManufacturer(const QString &manufacturer)
{
    return manufacturer.contains(QLatin1String("Arduino"), Qt::CaseSensitive);
}

QList<PortInfo> withCandidates(QList<PortInfo> listed, const QStringList &extraNames)
{
    for (PortInfo &port : listed)
        port.candidate = isCandidateManufacturer(port.manufacturer);
    for (const QString &name : extraNames) {
        // Searches the extras appended so far as well, so a name given twice yields one entry.
        // Names are compared as text: a link to a listed port becomes an entry of its own.
        const auto same = std::find_if(listed.begin(), listed.end(),
                                       [&](const PortInfo &p) { return p.name == name; });
        if (same != listed.end()) {
            same->candidate = true;
            continue;
        }
        PortInfo extra;
        extra.name = name;
        extra.candidate = true;
        listed << extra;
    }
    return listed;
}

QList<PortInfo> listSerialPorts()
{
    return withCandidates(listSystemPorts(), BuildSettings::extraPorts());
}

QList<PortInfo> listPresentPorts()
{
    QStringList present;
    for (const QString &name : BuildSettings::extraPorts()) {
        // Follows a symbolic link: a link to a pseudo-terminal that has gone counts as gone.
        if (QFileInfo::exists(name))
            present << name;
    }
    return withCandidates(listSystemPorts(), present);
}

} // namespace qv
