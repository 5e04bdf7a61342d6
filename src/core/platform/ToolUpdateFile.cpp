/*
 * Reads the latest tool version out of the update file's text and compares it with this tool's
 * own.
 */
#include "platform/ToolUpdateFile.h"

#include <QRegularExpression>
#include <QStringList>

namespace qv::ToolUpdateFile {

QString path()
{
    return QStringLiteral("/product/setting-tool/update.dat");
}

std::optional<int> latestVersion(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    if (lines.size() < 2)
        return std::nullopt;
    // trimmed() also drops the carriage return of a file with Windows line ends.
    const QString field = lines.at(1).mid(4).trimmed();
    // Digits only, since toInt() would also take a sign. A second line "ver. 3" arrives here as
    // "3".
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    if (!decimal.match(field).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Fails for digits beyond the range of int, such as 2147483648.
    const int version = field.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return version;
}

bool isNewer(int latest)
{
    return latest > kToolVersion;
}

} // namespace qv::ToolUpdateFile
