#pragma once

#include <QMap>
#include <QString>

namespace qv::sim {

// Memory files are one JSON object, address to value: {"140": 97, "0100": 2}. Addresses may carry
// leading zeros; values are integers. An optional wrapper {"cells": {...}} is accepted too.
namespace SimMemory {

// Merges the cells of `path` into `cells`; false (and `error` set) when the file is unusable.
bool load(const QString &path, QMap<int, int> &cells, QString *error);
// Writes all cells, addresses padded to `addressWidth` digits; replaces the file atomically.
bool save(const QString &path, const QMap<int, int> &cells, int addressWidth);

} // namespace SimMemory
} // namespace qv::sim
