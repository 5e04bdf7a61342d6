/*
 * Lists, writes and removes the preset files of one folder by name. pathOf() joins without
 * checking, so write() and remove() test the name first. A failed write comes back as a FileWrite
 * carrying an errno value.
 */
#include "settings/PresetStore.h"

#include "platform/UserFiles.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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
    QStringList names = entryNames(m_folder);
    // A folder (an old backup, anything else) is no preset.
    names.removeIf([this](const QString &name) { return !QFileInfo(pathOf(name)).isFile(); });
    // As a person reads them: "Game 2" before "Game 10", capitals no matter.
    QCollator order(QLocale(QLocale::English, QLocale::UnitedStates));
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), [&order](const QString &a, const QString &b) {
        const int compared = order.compare(a, b);
        // "Game" and "game" are equal to the collator; the plain comparison then puts "Game"
        // first, whatever order the folder gave.
        return compared != 0 ? compared < 0 : a < b;
    });
    return names;
}

bool PresetStore::isSafeName(const QString &name)
{
    // ".." is refused anywhere, so "a..b" fails too, and a name of spaces counts as empty.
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
    // mkpath() returns only a bool, so errno is cleared first: a stale value would pass for the
    // cause. EIO stands in when none was set.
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
