#include "settings/ChannelComparison.h"

#include "keys/KeyCatalog.h"
#include "settings/AssignmentText.h"

namespace qv {

namespace {

// A label as the read would show its code; a label without a code stays as it is.
QString shownLabel(const QString &label, const QList<int> &codes, const QStringList &labels)
{
    const std::optional<int> code = KeyCatalog::labelToCode(label, codes, labels);
    if (!code)
        return label;
    return KeyCatalog::codeToLabel(*code, codes, labels).value_or(label);
}

bool sameAssignment(const QString &meant, const QString &read, const QList<int> &codes, const QStringList &labels)
{
    const AssignmentText a = AssignmentText::split(meant);
    const AssignmentText b = AssignmentText::split(read);
    return shownLabel(a.label, codes, labels) == shownLabel(b.label, codes, labels)
           && shownLabel(a.innerModifier, codes, labels) == shownLabel(b.innerModifier, codes, labels)
           && shownLabel(a.outerModifier, codes, labels) == shownLabel(b.outerModifier, codes, labels);
}

} // namespace

QStringList differingItems(const ModelDescription &model, const QList<int> &codes, const QStringList &labels,
                           const QMap<QString, QString> &meantAssignments, const QMap<QString, QString> &readKeyTexts,
                           const QList<QPair<QString, int>> &meantParams, const QMap<QString, int> &readParams)
{
    QStringList differing;
    for (const QString &slot : model.functions) {
        if (!meantAssignments.contains(slot))
            continue;
        // A slot the read never mentioned has no text at all.
        const QString readText = readKeyTexts.value(slot);
        if (readText.isEmpty()
            || !sameAssignment(meantAssignments.value(slot), AssignmentText::ofKeyText(readText), codes, labels))
            differing.append(slot);
    }
    for (const auto &[key, value] : meantParams) {
        if (!readParams.contains(key) || readParams.value(key) != value)
            differing.append(key);
    }
    return differing;
}

} // namespace qv
