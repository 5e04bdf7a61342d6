#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::test {

// One entry of an archive built for a test; `mode` is the stored Unix mode, file type included
// (S_IFREG | 0755, S_IFLNK | 0777, …).
struct ZipEntry
{
    QString name;
    QByteArray data;
    quint32 mode;
};

// A ZIP archive holding exactly `entries`, names stored as given (so "../x" stays "../x").
QByteArray zipArchive(const QList<ZipEntry> &entries);

// The updater archive the local vendor server hands out in tests: stand-ins for avrdude and
// dfu-util (small shell scripts) and an avrdude.conf. Each script appends its argument list,
// one argument a line and "--" after the last, to "<its name>.calls" beside it, and prints
// output shaped like the real tool's; a lone version question ("avrdude -?", "dfu-util -V") is
// answered as the real tool does and not recorded. QV_STANDIN_MODE chooses how it ends: unset, it succeeds;
// "fail" prints the real tools' no-board complaints and exits 1; "hang" never ends by itself;
// "slow" (avrdude) stops for good two fifths into its writing bar. When QV_STANDIN_DEVICE_FIRMWARE
// names a file, a successful run copies the image into it: the simulator's program memory
// (qv-device-sim --firmware), so the simulated device comes back running what was written.
QByteArray standInUpdaterArchive();
// The archive without the named entries (an archive that lacks a tool).
QByteArray standInUpdaterArchiveWithout(const QStringList &names);

// The same stand-ins installed as a system package would put them: avrdude and dfu-util in
// `binFolder`, avrdude.conf in `binFolder`/../etc. For tests of the system's own tools, with
// QV_FLASH_TOOLS_PATH naming `binFolder`.
bool installStandInTools(const QString &binFolder);

// The argument lists the stand-in `tool` recorded in `updaterFolder`, one list per run.
QList<QStringList> recordedCalls(const QString &updaterFolder, const QString &tool);

} // namespace qv::test
