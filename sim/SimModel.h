#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace qv::sim {

// What the simulator knows of one model: its name, address width, key slots, and which cells a
// channel dump lists.
struct SimModel
{
    QString id;          // "qv-kiro"
    QString name;        // answer to "ready;", e.g. "QV-Kiro"
    int addressWidth;    // 3 or 4 digits
    int slotCount;
    int channelCount;    // 1, 2 or 10
    int defaultVersion;

    bool fourDigit() const { return addressWidth == 4; }
    QString formatAddress(int address) const;

    // The memory of a fresh device of this model.
    QMap<int, int> defaultCells() const;
    // The cells a dump of channel `channel` (0 = A / "1") lists, in ascending order.
    QList<int> dumpAddresses(int channel, const QMap<int, int> &cells) const;
    // The value a dump line shows for `address` (Ravo main slots carry the function flag as +256).
    int dumpValue(int address, int channel, const QMap<int, int> &cells) const;

    // Cell answered to "keyboard" and to "releaseWait" (-1: not answered by this model).
    int keyboardCell() const { return fourDigit() ? 4 : 907; }
    int releaseWaitCell() const { return fourDigit() ? 5 : -1; }

    static const SimModel *find(const QString &id);
    static QStringList ids();
};

} // namespace qv::sim
