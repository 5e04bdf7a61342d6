#include "CliJson.h"

#include <QJsonDocument>

#include <cstdio>

namespace qv::cli {

void printJson(QJsonObject document)
{
    document.insert(QStringLiteral("version"), JsonFormatVersion);
    // UTF-8 whatever the locale says: JSON is UTF-8.
    const QByteArray line = QJsonDocument(document).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace qv::cli
