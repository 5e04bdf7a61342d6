#include "SimMemory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace qv::sim::SimMemory {

bool load(const QString &path, QMap<int, int> &cells, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    QJsonObject object = document.object();
    if (object.value(QLatin1String("cells")).isObject())
        object = object.value(QLatin1String("cells")).toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const int address = it.key().toInt(&ok, 10);
        if (!ok || address < 0 || !it.value().isDouble()) {
            *error = QStringLiteral("%1: bad cell \"%2\"").arg(path, it.key());
            return false;
        }
        cells[address] = it.value().toInt();
    }
    return true;
}

bool save(const QString &path, const QMap<int, int> &cells, int addressWidth)
{
    QJsonObject object;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        object.insert(QStringLiteral("%1").arg(it.key(), addressWidth, 10, QLatin1Char('0')), it.value());
    // Written beside and renamed over, so a reader never sees half a file; but not synced to
    // disk (as QSaveFile would be): on a busy disk a sync takes up to a second, which a device
    // that stops listening meanwhile does not model.
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const bool written = file.write(json) == json.size();
    file.close();
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace qv::sim::SimMemory
