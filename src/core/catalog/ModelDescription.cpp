/*
 * Answers questions about one model by scanning the lists in its description, and finds a model by
 * scanning the catalog. A failed lookup gives null, -1, false or an empty text, so callers must
 * test the result. Pointers handed out point into the description's own lists and hold only while
 * that description exists and those lists stay unchanged.
 */
#include "catalog/ModelCatalog.h"
#include "catalog/RavoMemoryMap.h"
#include "catalog/ThreeDigitMemoryMap.h"

namespace qv {

const MemoryMap &ModelDescription::memoryMap() const
{
    // Both maps are built on the first call and shared by all descriptions, so the returned
    // reference outlives the description it was asked through.
    static const ThreeDigitMemoryMap threeDigit;
    static const RavoMemoryMap ravo;
    if (family == AddressFamily::FourDigit)
        return ravo;
    return threeDigit;
}

QMap<QString, QString> ModelDescription::keyMap() const
{
    // QMap sorts by name, so "10" comes before "2"; take slot order from functions, not from this
    // map.
    QMap<QString, QString> map;
    for (const QString &slot : functions)
        map.insert(slot, QString());
    return map;
}

QMap<QString, int> ModelDescription::defaultParams() const
{
    QMap<QString, int> map;
    for (const ParamDefault &p : params)
        map.insert(p.key, p.value);
    return map;
}

bool ModelDescription::hasParam(const QString &key) const
{
    for (const ParamDefault &p : params) {
        if (p.key == key)
            return true;
    }
    return false;
}

const ParamDescription *ModelDescription::parameter(const QString &key) const
{
    for (const ParamDescription &p : parameters) {
        if (p.key == key)
            return &p;
    }
    return nullptr;
}

QList<const ParamDescription *> ModelDescription::parametersShownOn(int channelIndex) const
{
    QList<const ParamDescription *> shown;
    for (const ParamDescription &p : parameters) {
        if (p.onScreen && p.shownOn(channelIndex))
            shown.append(&p);
    }
    return shown;
}

QStringList ModelDescription::editableParams() const
{
    QStringList keys;
    for (const ParamDescription &p : parameters) {
        if (p.onScreen && !p.selectsChannel)
            keys.append(p.key);
    }
    return keys;
}

int ModelDescription::channelIndex(const QString &channelText) const
{
    return int(channels.indexOf(channelText));
}

QString ModelDescription::dumpRequest(int channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= channels.size())
        return {};
    if (family == AddressFamily::FourDigit) {
        // "channel" + the channel number in two digits: 1 -> "01", 10 -> "10".
        const QString digits = QStringLiteral("0") + QString::number(channelIndex + 1);
        return QStringLiteral("channel") + digits.right(2) + QLatin1Char(';');
    }
    return QStringLiteral("read%1;").arg(memoryMap().channelBase(channelIndex));
}

bool ModelDescription::hasModifierCells(int slot) const
{
    // The range test must come first, so the map is asked only about slots the model has. Channel
    // 0 stands for every channel here.
    return slot >= 0 && slot < slotCount() && memoryMap().firstModifier(0, slot).has_value();
}

QString ModelDescription::pictureFor(const QString &variant) const
{
    // Falls back from the variant's own picture to the entry with the empty key, then to an empty
    // text.
    return pictures.value(variant, pictures.value(QString()));
}

// Compares the id exactly, unlike find, which accepts " QV-Kiro " for "qv-kiro".
const ModelDescription *ModelCatalog::byId(const QString &modelId)
{
    for (const ModelDescription &m : all()) {
        if (m.id == modelId)
            return &m;
    }
    return nullptr;
}

const ModelDescription *ModelCatalog::find(const QString &modelId)
{
    // Only the argument is normalised, so ids in the tables must be lower case to be found.
    const QString wanted = modelId.trimmed().toLower();
    for (const ModelDescription &m : all()) {
        if (m.id == wanted)
            return &m;
    }
    return nullptr;
}

QStringList ModelCatalog::modelIds()
{
    QStringList ids;
    for (const ModelDescription &m : all())
        ids.append(m.id);
    return ids;
}

} // namespace qv
