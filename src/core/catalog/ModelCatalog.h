#pragma once

// The five device models as data: buttons, channels, parameters with their defaults, choice
// lists and the device memory map. No I/O here.
//
//   const ModelDescription *kiro = ModelCatalog::find("qv-kiro");   // nullptr if unknown
//   kiro->functions               // arrayKiroFunction: "1".."20", "P2", "A", ... "Right"
//   kiro->slotIndex("Right")      // 40
//   kiro->keyMap()                // initial keyTexts: slot name -> ""
//   kiro->defaultParams()         // initial params: "mouseVel" 50, "senseFwd" 4, ...
//   kiro->channelIndex("B")       // 1; kiro->dumpRequest(1) == "read200;"
//   const MemoryMap &map = kiro->memoryMap();
//   map.mainSlot(1, 40)           // 240; firstModifier 290; secondModifier 540
//   map.paramCell(1, "mode")      // 298; paramCell(1, "ledB") 906 (device-wide here)
//   map.writeCommand(298, 2)      // "2982;"
//   Ravo: map.paramCell(2, "mode") == 200 and map.addressText(200) == "0200";
//         map.firstModifier(c, 50..53) is empty: those slots have no modifier cells.
//
// Choice lists are in ChoiceLists.h, the 255 read rules in ReadConversions.h.

#include "catalog/ChoiceLists.h"
#include "catalog/MemoryMap.h"
#include "catalog/ModelDescription.h"
#include "catalog/ReadConversions.h"

#include <QList>
#include <QString>

namespace qv {

class ModelCatalog
{
public:
    // Tarn, Vell, Kiro, Morv, Ravo, in this order.
    static const QList<ModelDescription> &all();
    // The model of a model id, compared without regard to case; nullptr if none.
    static const ModelDescription *find(const QString &modelId);
    // The model of exactly this model id, as the device answered it lower-cased; nullptr if none.
    static const ModelDescription *byId(const QString &modelId);
    static QStringList modelIds();
};

// The function lists (slot order) and the initial maps under their own names.
const QStringList &arrayTarnFunction();
const QStringList &arrayVellFunction();
const QStringList &arrayKiroFunction();
const QStringList &arrayMorvFunction();
const QStringList &arrayRavoFunction();

} // namespace qv
