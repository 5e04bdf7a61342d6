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
QStringList differingItems(const ModelDescription &model, const QList<int> &codes, const QStringList &labels,
                           const QMap<QString, QString> &meantAssignments, const QMap<QString, QString> &readKeyTexts,
                           const QList<QPair<QString, int>> &meantParams, const QMap<QString, int> &readParams);

} // namespace qv
