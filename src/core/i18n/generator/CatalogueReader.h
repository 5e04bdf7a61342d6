#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace qv::stringgen {

struct SourceEntry
{
    QString before; // text, or the part before the parameter
    QString param;  // parameter name, empty for a fixed text
    QString after;  // part after the parameter
    int line = 0;
};

using Catalogue = QMap<QString, SourceEntry>; // flat key -> entry

// Reads the text of one language file: "[section]" lines, "name = text" entries, blank lines and
// "#" comments; a text may hold one "{param}" and the escapes \n, \\, \{ and \}. Nothing on the
// first fault, with `error` saying where (`path`:line) and what.
std::optional<Catalogue> readCatalogue(const QString &content, const QString &path, QString *error);

} // namespace qv::stringgen
