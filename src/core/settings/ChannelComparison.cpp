/*
 * Decides whether two assignment texts mean the same keys and lists where a read-back departs from
 * what was meant. Texts are split into label and modifiers, and each part is compared by key code,
 * so a different spelling of one key is no difference. The list uses one layout for both sides,
 * while the assignment comparison itself also takes two different ones. Parameters are compared as
 * plain numbers.
 */
#include "settings/ChannelComparison.h"

#include "keys/KeyCatalog.h"
#include "keys/KeyAssignment.h"
#include "settings/AssignmentText.h"

namespace qv {

namespace {

// Each label is looked up in its own lists, which must be parallel: the label at an index belongs
// to the code at that index.
bool sameKey(const QString &first, const QList<int> &firstCodes, const QStringList &firstLabels, const QString &second,
             const QList<int> &secondCodes, const QStringList &secondLabels)
{
    const std::optional<int> a = KeyCatalog::labelToCode(first, firstCodes, firstLabels);
    const std::optional<int> b = KeyCatalog::labelToCode(second, secondCodes, secondLabels);
    if (a && b)
        return *a == *b;
    // Two labels without a code match only when spelt alike. A label with a code never matches one
    // without, even when the texts are equal.
    return !a && !b && first == second;
}

} // namespace

bool sameAssignment(const QString &first, const QList<int> &firstCodes, const QStringList &firstLabels,
                    const QString &second, const QList<int> &secondCodes, const QStringList &secondLabels)
{
    const AssignmentText a = AssignmentText::split(first);
    const AssignmentText b = AssignmentText::split(second);
    // The parts are compared place by place, so the same two modifiers in swapped places count as
    // a difference.
    return sameKey(a.label, firstCodes, firstLabels, b.label, secondCodes, secondLabels)
           && sameKey(a.innerModifier, firstCodes, firstLabels, b.innerModifier, secondCodes, secondLabels)
           && sameKey(a.outerModifier, firstCodes, firstLabels, b.outerModifier, secondCodes, secondLabels);
}

// A key counts as reported when it is among the model's single values or when one of its dump
// rules carries it.
bool readReports(const ModelDescription &model, const QString &key)
{
    if (model.singleValues.contains(key))
        return true;
    for (const DumpParamRule &rule : model.dumpParamRules) {
        if (rule.key == key)
            return true;
    }
    return false;
}

QStringList differingItems(const ModelDescription &model, const QList<int> &codes, const QStringList &labels,
                           const QMap<QString, QString> &meantAssignments, const QMap<QString, QString> &readKeyTexts,
                           const QList<QPair<QString, int>> &meantParams, const QMap<QString, int> &readParams)
{
    QStringList differing;
    // Walks the model's slots rather than the map, which gives the result the model's order; a
    // meant slot the model does not have is not compared.
    for (const QString &slot : model.functions) {
        if (!meantAssignments.contains(slot))
            continue;
        // A slot the read never mentioned has no text at all.
        const QString readText = readKeyTexts.value(slot);
        // Tested first, so that a slot the read left out is listed even when it was meant to be
        // empty.
        if (readText.isEmpty()
            || !sameAssignment(meantAssignments.value(slot), codes, labels, KeyAssignment::fromKeyText(slot, readText).assignment, codes, labels))
            differing.append(slot);
    }
    // value() gives 0 for a missing key, so without the contains() test a meant 0 would seem
    // confirmed by a read that never mentioned it.
    for (const auto &[key, value] : meantParams) {
        if (!readParams.contains(key) || readParams.value(key) != value)
            differing.append(key);
    }
    return differing;
}

} // namespace qv
