#pragma once

#include "platform/UserFiles.h"

#include <QString>
#include <QStringList>

namespace qv {

// The preset folder of one model: user folder + "/preset/" + model id. Files are read and
// written whole; a write goes to a temporary file first, so a crash never leaves half a preset.
class PresetStore
{
public:
    explicit PresetStore(QString folder);

    static QString folderFor(const QString &userFolder, const QString &modelId);

    const QString &folder() const { return m_folder; }

    // Creates the folder (with its parents) and lists the files in it (hidden ones too; no
    // folders), sorted by name as a person reads them: case-insensitive, numbers by value.
    QStringList list() const;

    // A name the user typed is used only when it stays inside the folder: not empty, no "/",
    // no "..", no NUL character.
    static bool isSafeName(const QString &name);

    QString pathOf(const QString &name) const;
    // How the write ended (FileWrite::cause names what failed); a name that would leave the
    // folder is refused with EINVAL before anything is written.
    FileWrite write(const QString &name, const QString &text) const;
    bool remove(const QString &name) const;

private:
    QString m_folder;
};

} // namespace qv
