#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The udev rules of the keypads' boards, written from the board id table: the user logged in at
// the computer may open them (TAG+="uaccess") and ModemManager leaves them alone.
QString udevRulesText();

// The rules file's name, set by the build, which installs it. It sorts before systemd's
// 73-seat-late.rules, which turns the uaccess tag into access rights.
QString udevRulesFileName();

// The folders udev reads rules from, in the order it prefers them.
QStringList systemUdevRuleFolders();

// The shell line that installs the rules system-wide and applies them to plugged-in boards.
QString udevRulesInstallHint();

} // namespace qv
