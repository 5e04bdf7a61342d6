#pragma once

#include "catalog/ModelDescription.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qv {

// One value that a dump line brought.
struct DumpUpdate
{
    enum class Kind { Param, Key };
    Kind kind = Kind::Param;
    QString name;  // params key, or slot name
    int value = 0; // Param: the converted value
    QString label; // Key: the label of the cell's code in the current layout
    KeyCellKind cell = KeyCellKind::Main;
};

// Turns a channel dump, which arrives in pieces cut by timing rather than at line ends, into
// parameter and key updates. The text after the last line feed of a piece waits for the next
// one; finish() takes what is left as the last line once the fetch has returned.
//
// A line is an address (3 digits, Ravo 4) followed by the value in decimal; white space around
// the value (a carriage return) is ignored. A line shorter than 4 characters is skipped. A line
// whose address or value is not a number is counted as bad and skipped: it never ends the
// handling of the lines after it.
class DumpParser
{
public:
    // `codes` and `labels` are the model's code list and the current layout's labels, parallel.
    DumpParser(const ModelDescription &model, int channel, QList<int> codes, QStringList labels);

    QList<DumpUpdate> feed(const QString &piece);
    QList<DumpUpdate> finish();

    // Lines of 4 characters or more that were handled, and those among them that were bad.
    int lineCount() const { return m_lines; }
    int badLineCount() const { return m_badLines; }
    int keyLineCount() const { return m_keyLines; }
    // The addresses of the good lines so far.
    const QSet<int> &addresses() const { return m_addresses; }
    // The value of each good line, as the dump gave it (the last line for an address wins).
    const QMap<int, int> &values() const { return m_values; }

private:
    void parseLine(const QString &line, QList<DumpUpdate> &out);
    void parseParams(int address, int value, QList<DumpUpdate> &out) const;
    void parseKeysThreeDigit(int address, int value, QList<DumpUpdate> &out);
    void parseKeysRavo(int address, int value, QList<DumpUpdate> &out);
    void addKey(int slot, KeyCellKind kind, int value, QList<DumpUpdate> &out);

    const ModelDescription &m_model;
    int m_channel;
    QList<int> m_codes;
    QStringList m_labels;
    QString m_carry;
    int m_lines = 0;
    int m_badLines = 0;
    int m_keyLines = 0;
    QSet<int> m_addresses;
    QMap<int, int> m_values;
};

} // namespace qv
