// A downloaded updater archive: extracted into a scratch folder, where nothing may end up
// outside the target folder and nothing but plain files and folders inside it.
//
// One scratch folder serves the whole run and is emptied after each input. The folders are read
// with getdents64 into a buffer on the stack: opendir's 32 KB block per folder, made afresh
// under the address sanitizer, and a new temporary folder per input used to take most of the time.
#include "FuzzInput.h"
#include "platform/ArchiveExtract.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Calls `visit(name, type)` for every entry of the open folder `fd` but "." and "..".
template<typename Visit>
void forEachEntry(int fd, Visit visit)
{
    alignas(LinuxDirent64) char buffer[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got < 0)
            std::abort();
        if (got == 0)
            return;
        for (long at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const LinuxDirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                visit(entry->d_name, entry->d_type);
        }
    }
}

unsigned char typeOf(int folder, const char *name, unsigned char type)
{
    if (type != DT_UNKNOWN)
        return type;
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        std::abort();
    return S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_LNK;
}

// Aborts on anything in `folder` but plain files and folders, then removes it all, leaving
// `folder` empty for the next input.
void checkAndEmpty(int folder)
{
    bool removed = false;
    forEachEntry(folder, [folder, &removed](const char *name, unsigned char rawType) {
        removed = true;
        const unsigned char type = typeOf(folder, name, rawType);
        if (type == DT_DIR) {
            const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                std::abort();
            checkAndEmpty(inner);
            ::close(inner);
            if (::unlinkat(folder, name, AT_REMOVEDIR) != 0)
                std::abort();
        } else if (type == DT_REG) {
            if (::unlinkat(folder, name, 0) != 0)
                std::abort();
        } else {
            std::abort(); // a link or something special made by the extraction
        }
    });
    // Entries removed while reading may leave the listing's position past others: go again
    // until the folder reads empty.
    if (!removed)
        return;
    ::lseek(folder, 0, SEEK_SET);
    bool left = false;
    forEachEntry(folder, [&left](const char *, unsigned char) { left = true; });
    if (left) {
        ::lseek(folder, 0, SEEK_SET);
        checkAndEmpty(folder);
    }
}

struct Scratch
{
    QTemporaryDir dir;
    QByteArray archive;
    QString archivePath;
    QString target;
    int fd = -1;
    int targetFd = -1;

    Scratch()
    {
        if (!dir.isValid())
            std::abort();
        archivePath = dir.filePath(QStringLiteral("input.zip"));
        archive = QFile::encodeName(archivePath);
        target = dir.filePath(QStringLiteral("tools"));
        if (::mkdir(QFile::encodeName(target).constData(), 0755) != 0)
            std::abort();
        fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        targetFd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || targetFd < 0)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Scratch scratch;
    {
        const int file = ::open(scratch.archive.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0)
            std::abort();
        if (size > 0 && ::write(file, data, size) != ssize_t(size))
            std::abort();
        ::close(file);
    }
    qv::extractArchive(scratch.archivePath, scratch.target);

    // Beside the target folder only the archive itself.
    ::lseek(scratch.fd, 0, SEEK_SET);
    int beside = 0;
    forEachEntry(scratch.fd, [&beside](const char *name, unsigned char rawType) {
        ++beside;
        const unsigned char type = typeOf(scratch.fd, name, rawType);
        const bool expected = (std::strcmp(name, "input.zip") == 0 && type == DT_REG)
            || (std::strcmp(name, "tools") == 0 && type == DT_DIR);
        if (!expected)
            std::abort();
    });
    if (beside != 2)
        std::abort();
    // The target folder may have been replaced as a whole: it must still be the folder made here.
    struct stat made {}, now {};
    if (::fstat(scratch.targetFd, &made) != 0 || ::stat(QFile::encodeName(scratch.target).constData(), &now) != 0
        || made.st_ino != now.st_ino)
        std::abort();
    ::lseek(scratch.targetFd, 0, SEEK_SET);
    checkAndEmpty(scratch.targetFd);
    return 0;
}
