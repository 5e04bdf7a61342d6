#include "platform/UserFiles.h"

#include "platform/BuildSettings.h"

#include <QFile>
#include <QFileInfo>

namespace qv {

bool isSingleEntryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString currentFolderPath()
{
    return BuildSettings::documentsDir() + QStringLiteral("/qvsettingtool");
}

QString readFileText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return QString::fromUtf8(bytes);
}

QCoro::Task<QString> getCurrentFolder()
{
    co_return currentFolderPath();
}

QCoro::Task<QString> ReadFile(QString path)
{
    co_return readFileText(path);
}

} // namespace qv
