#pragma once

#include "platform/UserFiles.h"

#include <QString>
#include <QStringList>

namespace qv {

// The macro folder of one model: user folder + "/macro/" + model id. Files are read and written
// whole; a write goes to a temporary file that then replaces the old one, so a crash or a full
// disk never leaves half a macro. Every operation refuses a name that would lead out of the
// folder.
class MacroStore
{
public:
    explicit MacroStore(QString folder);

    static QString folderFor(const QString &userFolder, const QString &modelId);
    // The file a write to slot n leaves: "01" .. "60".
    static QString slotFileName(int slot);
    // Not empty or blank, and no "/", "..", or NUL character.
    static bool isSafeName(const QString &name);

    const QString &folder() const { return m_folder; }

    // Creates the folder (with its parents); true when it exists afterwards.
    bool ensureFolder() const;
    // Every entry of the folder, in the order the file system lists them.
    QStringList list() const;

    QString pathOf(const QString &name) const;
    // Whether slot `slot`'s file is there: the slot was written by this tool, so a write over it
    // replaces a macro.
    bool hasSlotFile(int slot) const;
    // The whole file, "" when it is missing or cannot be read.
    QString read(const QString &name) const;
    // How the write ended (FileWrite::cause names what failed); a name that would leave the
    // folder is refused with EINVAL before anything is written.
    FileWrite write(const QString &name, const QString &text) const;
    bool remove(const QString &name) const;

private:
    QString m_folder;
};

} // namespace qv
