#include "SimMemory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace qv::sim::SimMemory
