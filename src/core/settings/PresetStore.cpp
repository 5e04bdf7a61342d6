#include "settings/PresetStore.h"

#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace qv {

PresetStore::PresetStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString PresetStore::folderFor(const QString &userFolder, const QString &modelId)
{
    return userFolder + QStringLiteral("/preset/") + modelId;
}

QStringList PresetStore::list() const
{
    QDir().mkpath(m_folder);
    return entryNames(m_folder);
}

bool PresetStore::isSafeName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QStringLiteral(".."))
           && !name.contains(QChar(0));
}

QString PresetStore::pathOf(const QString &name) const
{
    return m_folder + QLatin1Char('/') + name;
}

FileWrite PresetStore::write(const QString &name, const QString &text) const
{
    if (!isSingleEntryName(name))
        return FileWrite{EINVAL};
    errno = 0;
    if (!QDir().mkpath(m_folder))
        return FileWrite{errno != 0 ? errno : EIO};
    return writeFileWhole(pathOf(name), text.toUtf8());
}

bool PresetStore::remove(const QString &name) const
{
    if (!isSingleEntryName(name))
        return false;
    return QFile::remove(pathOf(name));
}

} // namespace qv
