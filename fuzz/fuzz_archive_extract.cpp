// A downloaded updater archive: extracted into a scratch folder, where nothing may end up
// outside the target folder and nothing but plain files and folders inside it.
#include "FuzzInput.h"
#include "platform/ArchiveExtract.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 0;
    const QString archive = scratch.filePath(QStringLiteral("input.zip"));
    const QString target = scratch.filePath(QStringLiteral("tools"));
    QDir().mkpath(target);
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    qv::extractArchive(archive, target);
    const QStringList beside = QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("input.zip"), QStringLiteral("tools")})
        std::abort();
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || (!info.isFile() && !info.isDir()))
            std::abort();
    }
    return 0;
}
