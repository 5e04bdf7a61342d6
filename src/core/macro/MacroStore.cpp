/*
 * Reads and writes the named text files of one folder; read, write and remove build a path only
 * after the name has passed isSafeName. Listing and writing create the folder first, while reading
 * and removing take it as it is.
 */
#include "macro/MacroStore.h"

#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace qv {

MacroStore::MacroStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString MacroStore::folderFor(const QString &userFolder, const QString &modelId)
{
    return userFolder + QStringLiteral("/macro/") + modelId;
}

QString MacroStore::slotFileName(int slot)
{
    // Slot 7 gives "07", and slot 12 gives "012", cut to "12"; a three-digit slot would lose its
    // first digit.
    return QString(QLatin1Char('0') + QString::number(slot)).right(2);
}

bool MacroStore::isSafeName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QStringLiteral(".."))
           && !name.contains(QChar(0));
}

bool MacroStore::ensureFolder() const
{
    return QDir().mkpath(m_folder);
}

QStringList MacroStore::list() const
{
    ensureFolder();
    return entryNames(m_folder);
}

bool MacroStore::hasSlotFile(int slot) const
{
    return QFileInfo(pathOf(slotFileName(slot))).isFile();
}

QString MacroStore::pathOf(const QString &name) const
{
    return m_folder + QLatin1Char('/') + name;
}

QString MacroStore::read(const QString &name) const
{
    if (!isSafeName(name))
        return QString();
    try {
        return readFileText(pathOf(name));
    } catch (const FileReadError &) {
        return QString();
    }
}

FileWrite MacroStore::write(const QString &name, const QString &text) const
{
    if (!isSafeName(name))
        return FileWrite{EINVAL};
    // mkpath reports only true or false, so errno is cleared first to keep an older failure from
    // being named as the cause; EIO stands in when none was set.
    errno = 0;
    if (!ensureFolder())
        return FileWrite{errno != 0 ? errno : EIO};
    return writeFileWhole(pathOf(name), text.toUtf8());
}

bool MacroStore::remove(const QString &name) const
{
    return isSafeName(name) && QFile::remove(pathOf(name));
}

} // namespace qv
