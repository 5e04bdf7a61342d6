/*
 * Writes the udev rules file from the board id table and gives its name, its folders and the
 * command that installs it. The text names that command, and the command names the file, so all of
 * them agree on one file name.
 */
#include "platform/UdevRules.h"

#include "catalog/BoardUsbIds.h"

namespace qv {

namespace {

// Pads with zeros to four lower-case digits, the form in which sysfs shows USB ids: 0x483 becomes
// "0483".
QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString ruleLine(const BoardUsbId &id)
{
    const QString grant = QStringLiteral("TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
    if (id.kind == BoardUsbId::Kind::Dfu) {
        // dfu-util reaches the board through its USB device node.
        return QStringLiteral("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"%1\", "
                              "ATTR{idProduct}==\"%2\", %3")
            .arg(hex4(id.vendorId), hex4(id.productId), grant);
    }
    // ATTRS also searches the parent devices, which a tty needs because the ids belong to the USB
    // device above it. ATTR in the rule above looks at the device itself.
    return QStringLiteral("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\", %3")
        .arg(hex4(id.vendorId), hex4(id.productId), grant);
}

} // namespace

// The system check compares installed files with this exact text, so any change of wording makes
// them count as outdated.
QString udevRulesText()
{
    QString text = QStringLiteral(
                       "# QV-Device keypads: the user logged in at the computer may open their boards, also in the\n"
                       "# boot loader a firmware update uses, and ModemManager does not probe them.\n"
                       "# Written by \"qvtool udev-rules\". Install system-wide with:\n"
                       "#   %1\n"
                       "\n"
                       "ACTION==\"remove\", GOTO=\"qv_device_end\"\n")
                       .arg(udevRulesInstallHint());
    for (const BoardUsbId &id : boardUsbIds()) {
        text += QStringLiteral("\n# ") + QLatin1String(id.board) + QLatin1Char('\n');
        text += ruleLine(id) + QLatin1Char('\n');
    }
    // Must match the GOTO above, which skips the rules when a device is removed.
    text += QStringLiteral("\nLABEL=\"qv_device_end\"\n");
    return text;
}

QStringList systemUdevRuleFolders()
{
    return {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/lib/udev/rules.d"),
            QStringLiteral("/usr/lib/udev/rules.d")};
}

QString udevRulesInstallHint()
{
    return QStringLiteral("qvtool udev-rules | sudo tee /etc/udev/rules.d/%1 >/dev/null && "
                          "sudo udevadm control --reload && sudo udevadm trigger")
        .arg(udevRulesFileName());
}

QString udevRulesFileName()
{
    return QStringLiteral(QV_UDEV_RULES_NAME);
}

} // namespace qv
