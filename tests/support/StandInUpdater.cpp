/*
 * Builds small ZIP archives and fake flashing tools out of shell text held in memory. Each tool is
 * one script joined from three pieces: an early exit for the version question, a part that logs
 * the arguments, and a body that prints output and picks its ending from QV_STANDIN_MODE.
 * standInEntries() is the common source, so the full archive, the reduced archive and the
 * installed folder carry the same bytes. recordedCalls() reads back the log the scripts write
 * beside themselves, so its parser and the logging piece must keep one format.
 */
#include "StandInUpdater.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

namespace qv::test {

namespace {

// The version questions the firmware screen and qvtool ask are answered as the real tools do
// and not recorded: the record holds the flashing runs only.
const char *const avrdudeVersion = R"SH(#!/bin/sh
if [ "$#" = 1 ] && [ "$1" = "-?" ]; then
  echo "Usage: avrdude [options]" >&2
  echo "avrdude version 7.1, URL: <stand-in>" >&2
  exit 0
fi
)SH";

// Answers on standard output, where the avrdude piece uses standard error. The test on $# lets a
// run that has -V among other arguments go on to be recorded.
const char *const dfuVersion = R"SH(#!/bin/sh
if [ "$#" = 1 ] && [ "$1" = "-V" ]; then
  echo "dfu-util 0.11"
  exit 0
fi
)SH";

// Has no #! line, because it is joined on after a version piece that begins with one. The log's
// place comes from $0, so it lands beside the script wherever that was unpacked or installed.
const char *const recordArguments = R"SH(log="$(dirname "$0")/$(basename "$0").calls"
for a in "$@"; do printf '%s\n' "$a"; done >> "$log"
printf -- '--\n' >> "$log"
)SH";

// Output shaped like avrdude 7.1's, on standard error as the real one writes it.
const char *const avrdudeBody = R"SH(exec 1>&2
echo "avrdude: Version 7.1"
echo "         Using Port                    : $(printf '%s\n' "$@" | sed -n 's/^-P//p')"
case "$QV_STANDIN_MODE" in
fail)
  echo "avrdude: butterfly_recv(): programmer is not responding"
  echo "avrdude: butterfly_recv(): programmer is not responding"
  echo "avrdude: error: programmer did not respond to command: leave prog mode"
  echo ""
  echo "avrdude done.  Thank you."
  exit 1 ;;
hang)
  echo "avrdude: butterfly_recv(): programmer is not responding"
  exec sleep 120 ;;
esac
bar() {
  printf '%s | ' "$1"
  i=0
  while [ $i -lt 50 ]; do printf '#'; i=$((i + 1)); done
  printf ' | 100%% 0.%02ds\n\n' "$2"
}
echo "avrdude: AVR device initialized and ready to accept instructions"
echo ""
bar Reading 1
echo "avrdude: Device signature = 0x1e9587 (probably m32u4)"
echo "avrdude: writing 28672 bytes flash ..."
echo ""
if [ "$QV_STANDIN_MODE" = slow ]; then
  printf 'Writing | ####################'
  exec sleep 120
fi
bar Writing 84
image="$(printf '%s\n' "$@" | sed -n 's/^-Uflash:w:\(.*\):i$/\1/p')"
[ -n "$QV_STANDIN_DEVICE_FIRMWARE" ] && cat "$image" > "$QV_STANDIN_DEVICE_FIRMWARE"
echo "avrdude: 28672 bytes of flash written"
echo "avrdude: verifying flash memory against image"
echo ""
bar Reading 31
echo "avrdude: 28672 bytes of flash verified"
echo ""
echo "avrdude done.  Thank you."
)SH";

// Output shaped like dfu-util 0.11's, redrawing its progress line with carriage returns.
const char *const dfuBody = R"SH(echo "dfu-util 0.11"
echo ""
case "$QV_STANDIN_MODE" in
fail)
  echo "dfu-util: No DFU capable USB device available" >&2
  exit 74 ;;
hang)
  exec sleep 120 ;;
esac
echo "Opening DFU capable USB device..."
echo "Device ID 2341:0369"
echo "Copying data from PC to DFU device"
for p in 0 12 37 64 88 100; do
  printf '\rDownload\t[%-25s] %3d%%     %8d bytes' "=" "$p" $((p * 450))
done
printf '\n'
image=""
previous=""
for a in "$@"; do [ "$previous" = "-D" ] && image="$a"; previous="$a"; done
[ -n "$QV_STANDIN_DEVICE_FIRMWARE" ] && cat "$image" > "$QV_STANDIN_DEVICE_FIRMWARE"
echo "Download done."
echo "DFU state(7) = dfuMANIFEST, status(0) = No error condition is present"
echo "Done!"
)SH";

QList<ZipEntry> standInEntries()
{
    // The order of the pieces matters: the version piece carries the #! line and exits before
    // anything is logged, and logging comes before the body, so a run that fails or hangs still
    // leaves its arguments behind.
    return {
        {QStringLiteral("avrdude"), QByteArray(avrdudeVersion) + recordArguments + avrdudeBody, S_IFREG | 0755},
        {QStringLiteral("dfu-util"), QByteArray(dfuVersion) + recordArguments + dfuBody, S_IFREG | 0755},
        {QStringLiteral("avrdude.conf"), QByteArray("# stand-in configuration\n"), S_IFREG | 0644},
    };
}

} // namespace

// Writes the archive to a temporary file and returns its bytes. A failure to open, add, close or
// read back ends the test program through qFatal, so callers have no error to check. `entries`
// must not be empty: libzip leaves no file for an archive without entries.
QByteArray zipArchive(const QList<ZipEntry> &entries)
{
    QTemporaryDir scratch;
    const QString path = scratch.path() + QStringLiteral("/archive.zip");
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        qFatal("cannot make a test archive");
    for (const ZipEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        // The file type sits in the bits under S_IFMT. A directory's `data` is ignored; a symbolic
        // link takes the other branch, with its target as the data.
        if ((entry.mode & S_IFMT) == S_IFDIR) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
            // ZIP_FL_OVERWRITE lets a name that occurs twice replace the earlier entry, where
            // libzip would otherwise refuse it.
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (index < 0)
            qFatal("cannot add %s to a test archive: %s", name.constData(), zip_strerror(archive));
        // The Unix mode belongs in the upper 16 bits of the external attributes: S_IFREG | 0755 is
        // 0x81ED, stored as 0x81ED0000.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(entry.mode) << 16);
    }
    // The buffers above must live until here: libzip reads them while closing.
    if (zip_close(archive) != 0)
        qFatal("cannot write a test archive");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read a test archive");
    return file.readAll();
}

QByteArray standInUpdaterArchive()
{
    return zipArchive(standInEntries());
}

QByteArray standInUpdaterArchiveWithout(const QStringList &names)
{
    QList<ZipEntry> entries;
    // Names are compared whole, case included; a name that matches no entry drops nothing.
    for (const ZipEntry &entry : standInEntries()) {
        if (!names.contains(entry.name))
            entries << entry;
    }
    return zipArchive(entries);
}

bool installStandInTools(const QString &binFolder)
{
    // An installation as a package lays it out: the programs in bin, avrdude.conf in ../etc.
    const QString etc = binFolder + QStringLiteral("/../etc");
    // mkpath() also succeeds for a folder that exists, so installing twice overwrites. The path of
    // `etc` goes through binFolder, which is therefore made first.
    if (!QDir().mkpath(binFolder) || !QDir().mkpath(etc))
        return false;
    for (const ZipEntry &entry : standInEntries()) {
        const bool config = entry.name == QLatin1String("avrdude.conf");
        QFile file((config ? etc : binFolder) + QLatin1Char('/') + entry.name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(entry.data) != entry.data.size())
            return false;
        file.close();
        // Adding to the present permissions keeps the read and write rights the file was created
        // with.
        if (!config && !file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther))
            return false;
    }
    return true;
}

QList<QStringList> recordedCalls(const QString &updaterFolder, const QString &tool)
{
    QFile file(updaterFolder + QLatin1Char('/') + tool + QStringLiteral(".calls"));
    QList<QStringList> calls;
    // No log means the tool had no recorded run, so the answer is an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    QStringList current;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The lines `-D`, `fw.bin`, `--` give one list of two arguments. The empty string that split()
    // yields after the final line break is dropped, because `current` is empty by then; an empty
    // argument after another one is kept.
    for (const QString &line : lines) {
        if (line == QLatin1String("--")) {
            calls << current;
            current.clear();
        } else if (!line.isEmpty() || !current.isEmpty()) {
            current << line;
        }
    }
    return calls;
}

} // namespace qv::test
