#include "device/DumpParser.h"

#include "catalog/MemoryMap.h"
#include "catalog/ReadConversions.h"
#include "keys/KeyCatalog.h"

namespace qv {

namespace {

constexpr int MinLineLength = 4;
constexpr int DeviceValueCell = 900; // a device value the parameter rules pass over

std::optional<int> leadingNumber(const QString &line, int digits)
{
    if (line.size() < digits)
        return std::nullopt;
    int number = 0;
    for (int i = 0; i < digits; ++i) {
        const QChar c = line.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

} // namespace

DumpParser::DumpParser(const ModelDescription &model, int channel, QList<int> codes, QStringList labels)
    : m_model(model)
    , m_channel(channel)
    , m_codes(std::move(codes))
    , m_labels(std::move(labels))
{
}

QList<DumpUpdate> DumpParser::feed(const QString &piece)
{
    QList<DumpUpdate> out;
    // A piece without a line end only grows the carried text, in place: copying the carry into
    // a new text for each such piece made a dump cut into many small pieces quadratic.
    if (!piece.contains(QLatin1Char('\n'))) {
        m_carry += piece;
        return out;
    }
    QString text = m_carry + piece;
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    m_carry = text.mid(lastBreak + 1);
    text.truncate(lastBreak);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        parseLine(line, out);
    return out;
}

QList<DumpUpdate> DumpParser::finish()
{
    QList<DumpUpdate> out;
    const QString last = m_carry;
    m_carry.clear();
    parseLine(last, out);
    return out;
}

void DumpParser::parseLine(const QString &line, QList<DumpUpdate> &out)
{
    if (line.size() < MinLineLength)
        return;
    ++m_lines;
    const int digits = m_model.memoryMap().addressDigits();
    const std::optional<int> address = leadingNumber(line, digits);
    bool valueOk = false;
    const int value = QStringView(line).mid(digits).trimmed().toInt(&valueOk, 10);
    if (!address || !valueOk) {
        ++m_badLines;
        return;
    }
    m_addresses.insert(*address);
    m_values.insert(*address, value);
    parseParams(*address, value, out);
    if (m_model.family == AddressFamily::FourDigit)
        parseKeysRavo(*address, value, out);
    else
        parseKeysThreeDigit(*address, value, out);
}

void DumpParser::parseParams(int address, int value, QList<DumpUpdate> &out) const
{
    const int channelBase = m_model.memoryMap().channelBase(m_channel);
    for (const DumpParamRule &rule : m_model.dumpParamRules) {
        bool matches = false;
        switch (rule.match) {
        case DumpParamRule::Match::Address:
            matches = address == rule.number;
            break;
        case DumpParamRule::Match::Position:
            matches = address != DeviceValueCell && address % 100 == rule.number;
            break;
        case DumpParamRule::Match::ChannelOffset:
            matches = address == channelBase + rule.number;
            break;
        }
        if (matches) {
            DumpUpdate update;
            update.kind = DumpUpdate::Kind::Param;
            update.name = rule.key;
            update.value = convertReadValue(rule.conversion, value);
            out.append(update);
            return; // an address rule stands before, and instead of, the position rules
        }
    }
}

void DumpParser::parseKeysThreeDigit(int address, int value, QList<DumpUpdate> &out)
{
    // Main and first modifier cells lie below 300 (base + s, base + 50 + s), second modifier
    // cells between 300 and 600 (base + 300 + s), whatever the channel.
    const int slotCount = m_model.slotCount();
    const int position = address % 100;
    if (position < slotCount && address < 300)
        addKey(position, KeyCellKind::Main, value, out);
    else if (position >= 50 && position < 50 + slotCount && address < 300)
        addKey(position - 50, KeyCellKind::FirstModifier, value, out);
    else if (position < slotCount && address > 300 && address < 600)
        addKey(position, KeyCellKind::SecondModifier, value, out);
}

void DumpParser::parseKeysRavo(int address, int value, QList<DumpUpdate> &out)
{
    const int bank = 100 * m_channel;
    if (address >= 1000 + bank && address < 1100 + bank)
        addKey(address % 100, KeyCellKind::Main, value, out);
    else if (address >= 2000 + bank && address < 2050 + bank)
        addKey(address % 100, KeyCellKind::FirstModifier, value, out);
    else if (address >= 2050 + bank && address < 2100 + bank)
        addKey(address % 100 - 50, KeyCellKind::SecondModifier, value, out);
}

void DumpParser::addKey(int slot, KeyCellKind kind, int value, QList<DumpUpdate> &out)
{
    if (slot < 0 || slot >= m_model.slotCount())
        return;
    // A slot without modifier cells of its own never takes a modifier from a line.
    if (kind != KeyCellKind::Main && !m_model.hasModifierCells(slot))
        return;
    const std::optional<QString> label = KeyCatalog::codeToLabel(value, m_codes, m_labels);
    if (!label)
        return; // a code outside the code list: the slot keeps its text
    DumpUpdate update;
    update.kind = DumpUpdate::Kind::Key;
    update.name = m_model.functions.at(slot);
    update.label = *label;
    update.cell = kind;
    out.append(update);
    ++m_keyLines;
}

} // namespace qv
