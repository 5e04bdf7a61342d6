#pragma once

#include "catalog/ModelDescription.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

// What a read-back of a channel shows against what was meant to be written.
//
// Assignments are compared label by label through their key codes in the layout the read used,
// so two labels of one code count as the same key. Parameters are compared as params holds
// them. The result names the slots (in the model's order) and then the parameter keys (in the
// order given) that differ, or that the read did not mention at all.
// Whether two assignment texts send the same keys, each label taken through its code in its own
// layout's lists (codes, labels parallel), so the same key shown by two layouts is the same; a
// label without a code there is compared as text.
bool sameAssignment(const QString &first, const QList<int> &firstCodes, const QStringList &firstLabels,
                    const QString &second, const QList<int> &secondCodes, const QStringList &secondLabels);

// Whether a read of a channel reports this params key at all (Tarn's rotation, for one, is
// written but never read back), so a read's value of it means nothing.
bool readReports(const ModelDescription &model, const QString &key);

QStringList differingItems(const ModelDescription &model, const QList<int> &codes, const QStringList &labels,
                           const QMap<QString, QString> &meantAssignments, const QMap<QString, QString> &readKeyTexts,
                           const QList<QPair<QString, int>> &meantParams, const QMap<QString, int> &readParams);

} // namespace qv
