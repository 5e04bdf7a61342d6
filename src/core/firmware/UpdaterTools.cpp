/*
 * Finds a usable copy of each flashing tool a model needs and fetches the vendor's archive when
 * one is absent. For each tool a copy on the system search path comes first and the updater
 * folder's second, and both must pass runnableHere, which reads the file's header without starting
 * it. prepareUpdaterTools repeats that check after each download until nothing is missing, a tool
 * proves unable to run, or the download limit is reached. flashToolFindings makes the same search
 * for a report, but downloads nothing and starts the tools it finds to ask their version.
 */
#include "firmware/UpdaterTools.h"

#include "i18n/Translations.h"
#include "platform/ArchiveExtract.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLine.h"
#include "platform/FileDownload.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <elf.h>

namespace qv {

QStringList updaterToolNames()
{
    // checkFolder walks this list, so its order is also the order of the names in
    // readiness.missing.
    return {QStringLiteral("avrdude"), QStringLiteral("dfu-util"), QStringLiteral("avrdude.conf")};
}

QString updaterFolder()
{
    return currentFolderPath() + QStringLiteral("/updater");
}

QString updaterArchiveUrl()
{
    QUrl url(BuildSettings::vendorBaseUrl() + QStringLiteral("/product/updater/updater.zip"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("{http}"));
    url.setQuery(query);
    return url.toString();
}

QStringList missingUpdaterTools(const QString &folder)
{
    // The folder is created first, so a first run simply finds all the names missing.
    QDir().mkpath(folder);
    const QStringList present = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList missing;
    for (const QString &name : updaterToolNames()) {
        // Only the name counts here: a directory called avrdude is present too, and it is
        // runnableHere that turns it down later.
        if (!present.contains(name))
            missing << name;
    }
    return missing;
}

// The folder is taken by value because the coroutine still uses it after the download's wait. A
// failure is printed and returned; trying again is left to the caller.
QCoro::Task<UpdaterDownloadResult> updaterDownload(QString folder)
{
    UpdaterDownloadResult result;
    QDir().mkpath(folder);
    const QString archive = folder + QStringLiteral("/updater.zip");
    const QString url = updaterArchiveUrl();
    const FileDownloadResult download = co_await downloadToFile(url, archive);
    if (!download.ok) {
        result.error = QStringLiteral("updater download failed: %1 (%2)").arg(download.error, url);
        printLine(result.error);
        co_return result;
    }
    const ArchiveExtraction extraction = extractArchive(archive, folder);
    if (!extraction.ok) {
        result.error = QStringLiteral("updater archive refused: %1").arg(extraction.error);
        printLine(result.error);
        co_return result;
    }
    result.ok = true;
    co_return result;
}

namespace {

// The ELF machine this program was built for: a tool must match it to run here.
constexpr quint16 ownElfMachine()
{
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__arm__)
    return EM_ARM;
#elif defined(__riscv)
    return EM_RISCV;
#elif defined(__powerpc64__)
    return EM_PPC64;
#elif defined(__s390x__)
    return EM_S390;
#elif defined(__loongarch__)
    return 258; // EM_LOONGARCH, missing from older headers
#else
    // No ordinary ELF file carries EM_NONE, so on other processors runnableHere accepts only "#!"
    // scripts.
    return EM_NONE;
#endif
}

// RISC-V has one machine number for 32 and 64 bits, so the machine alone cannot tell such builds
// apart; the class does.
constexpr unsigned char ownElfClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;

QString toolName(FlashTool tool)
{
    // None reads as avrdude here, which is why systemFlashProgram returns early for it.
    return tool == FlashTool::DfuUtil ? QStringLiteral("dfu-util") : QStringLiteral("avrdude");
}

// The folder names a tool needs in the updater folder.
QStringList folderNames(FlashTool tool)
{
    if (tool == FlashTool::DfuUtil)
        return {QStringLiteral("dfu-util")};
    // avrdudeCommand always passes a configuration path, so the program without its avrdude.conf
    // counts as incomplete.
    return {QStringLiteral("avrdude"), QStringLiteral("avrdude.conf")};
}

QString avrdudeConfigFor(const QString &program)
{
    // Where a packaged avrdude keeps its configuration: relative to the installation first (a
    // build under /usr/local or a home folder), then the system's.
    const QString bin = QFileInfo(QFileInfo(program).canonicalFilePath()).absolutePath();
    // Links are resolved first, so a link to /opt/x/bin/avrdude leads to /opt/x/etc/avrdude.conf.
    // The first existing file wins, and an empty answer makes systemFlashProgram pass over that
    // copy.
    const QStringList candidates{bin + QStringLiteral("/../etc/avrdude.conf"), bin + QStringLiteral("/avrdude.conf"),
                                 QStringLiteral("/etc/avrdude.conf"), QStringLiteral("/usr/local/etc/avrdude.conf")};
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

void checkFolder(UpdaterReadiness &readiness, const QString &folder, const QList<FlashTool> &needed)
{
    // The findings are rebuilt from nothing on each call, while downloads and lastError are left
    // alone because prepareUpdaterTools carries them from one round to the next.
    readiness.missing.clear();
    readiness.notRunnable.clear();
    readiness.avrdude = FlashProgram();
    readiness.dfuUtil = FlashProgram();
    const QStringList path = systemToolSearchPath();
    QStringList wanted;
    QList<FlashTool> fromFolder;
    for (FlashTool tool : needed) {
        const FlashProgram system = systemFlashProgram(tool, path);
        if (!system.path.isEmpty()) {
            (tool == FlashTool::DfuUtil ? readiness.dfuUtil : readiness.avrdude) = system;
            continue;
        }
        wanted << folderNames(tool);
        fromFolder << tool;
    }
    // With every needed tool on the system the folder is not examined, so missing stays empty and
    // no download starts.
    if (fromFolder.isEmpty())
        return;
    const QStringList absent = missingUpdaterTools(folder);
    for (const QString &name : updaterToolNames()) {
        // Only names that are both needed and absent are listed: with dfu-util installed and an
        // empty folder, that leaves avrdude and avrdude.conf.
        if (wanted.contains(name) && absent.contains(name))
            readiness.missing << name;
    }
    for (FlashTool tool : fromFolder) {
        const FlashProgram program = updaterFolderProgram(tool, folder);
        // An incomplete tool is already listed as missing. Without this skip an absent program
        // would also land in notRunnable, and that would end the download loop before its first
        // round.
        if (absent.contains(toolName(tool)) || (!program.config.isEmpty() && absent.contains(QStringLiteral("avrdude.conf"))))
            continue;
        if (runnableHere(program.path) != Runnability::Runnable) {
            readiness.notRunnable << toolName(tool);
            continue;
        }
        (tool == FlashTool::DfuUtil ? readiness.dfuUtil : readiness.avrdude) = program;
    }
}

} // namespace

Runnability runnableHere(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Runnability::Missing;
    if (!info.isFile() || !info.isExecutable())
        return Runnability::NotExecutable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Runnability::NotExecutable;
    const QByteArray head = file.read(64);
    if (head.startsWith("#!"))
        return Runnability::Runnable;
    // The machine number sits in bytes 18 and 19, so a file shorter than 20 bytes cannot be judged
    // and counts as foreign.
    if (head.size() < 20 || !head.startsWith(ELFMAG))
        return Runnability::ForeignFormat; // Mach-O, PE ("MZ"), or anything else
    // char may be signed, and a byte above 127, such as AArch64's 183, would turn negative without
    // the cast.
    const auto byte = [&head](int at) { return quint8(head.at(at)); };
    // The number is stored in the file's own byte order: x86-64 is 62, so a little-endian file
    // holds 3E 00 and the second byte is the high one.
    const quint16 machine = byte(EI_DATA) == ELFDATA2MSB ? quint16(byte(18) << 8 | byte(19)) : quint16(byte(19) << 8 | byte(18));
    if (byte(EI_CLASS) != ownElfClass || machine != ownElfMachine())
        return Runnability::ForeignFormat;
    return Runnability::Runnable;
}

QStringList systemToolSearchPath()
{
    // The variable replaces PATH instead of adding to it. Set but empty, it gives an empty list,
    // so no system copy is used and the updater folder has to serve.
    const char *variable = qEnvironmentVariableIsSet("QV_FLASH_TOOLS_PATH") ? "QV_FLASH_TOOLS_PATH" : "PATH";
    return qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

FlashProgram systemFlashProgram(FlashTool tool, const QStringList &searchPath)
{
    FlashProgram program;
    program.origin = FlashProgram::Origin::System;
    // findExecutable would search PATH itself when given an empty list, so that case must return
    // before the call.
    if (tool == FlashTool::None || searchPath.isEmpty())
        return program;
    const QString found = QStandardPaths::findExecutable(toolName(tool), searchPath);
    if (found.isEmpty() || runnableHere(found) != Runnability::Runnable)
        return program;
    if (tool == FlashTool::Avrdude) {
        program.config = avrdudeConfigFor(found);
        if (program.config.isEmpty()) {
            printLine(QStringLiteral("%1 has no avrdude.conf beside it; not used").arg(found));
            return program;
        }
    }
    // The path is set last because callers read an empty path as "no usable system copy"; the
    // early returns rely on that.
    program.path = found;
    return program;
}

QList<FlashTool> neededTools(FlashTool tool)
{
    // None names no particular tool, so both are prepared.
    if (tool == FlashTool::None)
        return {FlashTool::Avrdude, FlashTool::DfuUtil};
    return {tool};
}

QCoro::Task<UpdaterReadiness> prepareUpdaterTools(QString folder, std::function<void(int attempt)> onDownload,
                                                  QList<FlashTool> needed)
{
    UpdaterReadiness readiness;
    QDir().mkpath(folder);
    checkFolder(readiness, folder, needed);
    // Once the archive brought tools that cannot run here, another download brings the same.
    while (!readiness.missing.isEmpty() && readiness.notRunnable.isEmpty() && readiness.downloads < MaxUpdaterDownloads) {
        ++readiness.downloads;
        if (onDownload)
            onDownload(readiness.downloads);
        const UpdaterDownloadResult download = co_await updaterDownload(folder);
        // A failed download uses up one attempt and the loop goes on. A later success does not
        // clear lastError, so it can be set although nothing is missing any more.
        if (!download.ok)
            readiness.lastError = download.error;
        // This searches the system path again as well, so a tool installed in the meantime also
        // ends the loop.
        checkFolder(readiness, folder, needed);
    }
    if (!readiness.notRunnable.isEmpty())
        printLine(QStringLiteral("cannot run here: %1 in %2").arg(readiness.notRunnable.join(QStringLiteral(", ")), folder));
    co_return readiness;
}

QString flashToolLine(FlashTool tool, const FlashProgram &program, const ToolVersion &version)
{
    QString name = toolName(tool);
    if (!version.version.isEmpty())
        name += QLatin1Char(' ') + version.version;
    // With a known version this gives "avrdude 7.1 (/usr/bin/avrdude)", which is passed to the
    // translated sentence.
    const QString what = QStringLiteral("%1 (%2)").arg(name, program.path);
    return Translations::text(program.origin == FlashProgram::Origin::System ? QStringLiteral("firm.toolSystem")
                                                                              : QStringLiteral("firm.toolUpdater"),
                              what);
}

QString updaterNotRunnableLine()
{
    return Translations::text(QStringLiteral("firm.updaterNotLinux"));
}

QCoro::Task<QList<SystemFinding>> flashToolFindings(QString updaterFolder)
{
    QList<SystemFinding> findings;
    const QStringList path = systemToolSearchPath();
    const QList<FlashTool> tools{FlashTool::Avrdude, FlashTool::DfuUtil};
    // Each tool adds exactly one finding: a Note when it is absent, a Problem when it is there but
    // unusable, Ok when it ran.
    for (const FlashTool tool : tools) {
        const QString name = toolName(tool);
        FlashProgram program = systemFlashProgram(tool, path);
        if (program.path.isEmpty()) {
            const FlashProgram inFolder = updaterFolderProgram(tool, updaterFolder);
            const Runnability runnability = runnableHere(inFolder.path);
            if (runnability == Runnability::Missing) {
                findings << SystemFinding{SystemFinding::Level::Note,
                                          QStringLiteral("%1: not installed; firmware updates need it (sudo apt install %1)").arg(name)};
                continue;
            }
            if (runnability != Runnability::Runnable) {
                findings << SystemFinding{SystemFinding::Level::Problem,
                                          QStringLiteral("%1: %2 cannot run here; %3").arg(name, inFolder.path, updaterNotRunnableLine())};
                continue;
            }
            // Only the folder's copy needs this check; systemFlashProgram has already dropped a
            // system avrdude without its configuration.
            if (!inFolder.config.isEmpty() && !QFileInfo(inFolder.config).isFile()) {
                findings << SystemFinding{SystemFinding::Level::Problem,
                                          QStringLiteral("%1: %2 is missing; install avrdude (sudo apt install avrdude)").arg(name, inFolder.config)};
                continue;
            }
            program = inFolder;
        }
        const QString programPath = program.path;
        // The header check cannot see everything, a missing shared library for example, so the
        // tool is really started here.
        const ToolVersion version = co_await askToolVersion(programPath, tool);
        const QString where = program.origin == FlashProgram::Origin::System ? QStringLiteral("installed") : QStringLiteral("updater folder");
        QString text = QStringLiteral("%1 %2: %3 (%4)").arg(name, version.version.isEmpty() ? QStringLiteral("(version unknown)") : version.version,
                                                           program.path, where);
        if (!program.config.isEmpty())
            text += QStringLiteral(", ") + program.config;
        // A tool that ran but named no version still counts as Ok, shown as "(version unknown)".
        if (!version.ran) {
            findings << SystemFinding{SystemFinding::Level::Problem,
                                      text + QStringLiteral(": does not run (%1); reinstall it (sudo apt install --reinstall %2)").arg(version.problem, name)};
            continue;
        }
        findings << SystemFinding{SystemFinding::Level::Ok, text + QStringLiteral(": runs")};
    }
    co_return findings;
}

} // namespace qv
