#include "device/ChannelReader.h"

#include "device/DeviceCheck.h"

#include "catalog/MemoryMap.h"
#include "catalog/ParamDescription.h"
#include "catalog/ReadConversions.h"
#include "device/DumpParser.h"
#include "device/KeyText.h"
#include "keys/KeyCatalog.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace qv {

namespace {

const QString ReadError = QStringLiteral("main2.readError");
const QString KeyboardParam = QStringLiteral("keyboard");
const QString ChannelParam = QStringLiteral("channel");

ChannelReadResult stopped()
{
    return {ChannelReadResult::Status::Stopped, QString(), 0};
}

ChannelReadResult failed(int keyLines = 0)
{
    return {ChannelReadResult::Status::Failed, ReadError, keyLines};
}

} // namespace

ChannelReader::ChannelReader(const ModelDescription &model, QString portName, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_portName(std::move(portName))
    , m_keyTexts(model.keyMap())
    , m_params(model.defaultParams())
    , m_layoutLabels(KeyCatalog::labels(InitialLayout, int(model.codeSpace)))
    , m_codeList(KeyCatalog::codes(int(model.codeSpace)))
{
}

ChannelReader::~ChannelReader() = default;

void ChannelReader::stop()
{
    ++m_generation;
    m_reading = false;
}

QCoro::Task<ChannelReadResult> ChannelReader::changeChannel(QString channelText)
{
    const int channel = m_model.channelChoice ? m_model.channelIndex(channelText) : 0;
    if (channel < 0)
        co_return failed();
    // A new read takes over from one still running, so two never fill the maps at once.
    const int generation = ++m_generation;
    m_reading = true;
    QPointer<ChannelReader> self(this);
    const ChannelReadResult result = co_await read(channel, generation);
    if (self && self->current(generation)) {
        self->m_reading = false;
        if (result.ok())
            self->m_cellsChannel = channelText;
    }
    co_return result;
}

QCoro::Task<ChannelReadResult> ChannelReader::read(int channel, int generation)
{
    QPointer<ChannelReader> self(this);
    auto live = [&] { return self && self->current(generation); };

    m_params[ChannelParam] = channel;
    m_cells.clear();
    const PortHandle port{m_portName};
    // The read is one operation: no other program between its questions and the dump, and a
    // port another program keeps fails the read once, not every question of it.
    const PortLock::Hold lock = co_await holdPortForOperation(m_portName);
    if (!live())
        co_return stopped();
    if (!lock.held())
        co_return failed();

    // The single values, each asked until it is answered, but not for ever.
    const QStringList names = m_model.singleValues;
    const int pauseMs = m_model.singleValuePauseMs;
    const int steps = int(names.size()) + 1;
    int done = 0;
    Q_EMIT stepDone(done, steps);
    for (const QString &name : names) {
        m_params[name] = 0;
        bool answered = false;
        for (int attempt = 0; attempt < MaxSingleValueAttempts && !answered; ++attempt) {
            const int answer = co_await paramUpdate(port, name);
            if (!live())
                co_return stopped();
            if (answer != NoAnswer) {
                m_params[name] = answer;
                answered = true;
            } else if (const LinkError error = lastPortError(m_portName);
                       error.kind == LinkError::Kind::DeviceGone || error.kind == LinkError::Kind::PortBusy) {
                // Gone under the open port, or kept by another program past the wait: asking again
                // cannot mend it, and a name another device takes meanwhile must not be asked.
                co_return failed();
            }
            co_await waitMs(pauseMs);
            if (!live())
                co_return stopped();
        }
        if (!answered)
            co_return failed();
        Q_EMIT stepDone(++done, steps);
    }

    // The layout: an answer outside the known layouts keeps the previous one, and params then
    // names that layout rather than a value no table answers to.
    if (const std::optional<int> layout = layoutForKeyboardValue(m_params.value(KeyboardParam))) {
        m_layout = *layout;
        m_layoutLabels = KeyCatalog::labels(m_layout, int(m_model.codeSpace));
    }
    m_params[KeyboardParam] = m_layout;

    auto parser = std::make_shared<DumpParser>(m_model, channel, m_codeList, m_layoutLabels);
    auto onPiece = [self, generation, parser](const QString &piece) {
        if (!self || !self->current(generation))
            return;
        self->apply(parser->feed(piece));
    };
    // The listening ends once the channel's last cell is in, not after the whole 1.5 s.
    const int lastCell = lastDumpCell(channel);
    auto complete = [parser, lastCell] { return parser->addresses().contains(lastCell); };
    co_await deviceDataFetch(port, m_model.dumpRequest(channel), onPiece, complete);
    if (!live())
        co_return stopped();
    apply(parser->finish());
    Q_EMIT stepDone(++done, steps);

    co_await waitMs(m_model.afterDumpPauseMs);
    if (!live())
        co_return stopped();

    // A dump without a single line means the device went silent; one that lacks a key cell of
    // the channel was cut short (a slow or vanishing device), and taking it would show, and
    // save into a preset, keys the device does not hold.
    if (parser->lineCount() == 0 || (!m_acceptPartialDumps && !holdsEveryKeyCell(parser->addresses(), channel)))
        co_return failed(parser->keyLineCount());
    keepCells(parser->values(), channel);
    co_return ChannelReadResult{ChannelReadResult::Status::Ok, QString(), parser->keyLineCount()};
}

int ChannelReader::lastDumpCell(int channel) const
{
    const MemoryMap &map = m_model.memoryMap();
    int last = -1;
    for (int slot = 0; slot < m_model.slotCount(); ++slot) {
        for (const std::optional<int> cell : {map.mainSlot(channel, slot), map.firstModifier(channel, slot), map.secondModifier(channel, slot)}) {
            if (cell)
                last = std::max(last, *cell);
        }
    }
    for (const ParamDescription &param : m_model.parameters) {
        if (const std::optional<int> cell = map.channelParam(channel, param.key))
            last = std::max(last, *cell);
    }
    return last;
}

void ChannelReader::keepCells(const QMap<int, int> &values, int channel)
{
    m_cells = values;
    // Ravo's dump gives a main cell as the whole code: the flag goes back to a cell of its own.
    const MemoryMap &map = m_model.memoryMap();
    for (int slot = 0; slot < m_model.slotCount(); ++slot) {
        const std::optional<int> main = map.mainSlot(channel, slot);
        const std::optional<int> flag = map.functionFlag(channel, slot);
        if (!main || !flag || !m_cells.contains(*main))
            continue;
        const int code = m_cells.value(*main);
        const bool extended = code >= 256 && code < 512;
        m_cells[*main] = extended ? code - 256 : code;
        m_cells[*flag] = extended ? 1 : 0;
    }
}

std::optional<ChannelRead> ChannelReader::lastRead() const
{
    if (m_reading || m_cells.isEmpty())
        return std::nullopt;
    return ChannelRead{m_cellsChannel, m_keyTexts, m_params, m_cells, m_layout};
}

void ChannelReader::takeRead(const ChannelRead &read)
{
    stop();
    m_keyTexts = read.keyTexts;
    m_params = read.params;
    m_cells = read.cells;
    m_cellsChannel = read.channelText;
    m_layout = read.layout;
    m_layoutLabels = KeyCatalog::labels(m_layout, int(m_model.codeSpace));
}

void ChannelReader::noteCellWritten(int address, int value)
{
    if (!m_cells.isEmpty())
        m_cells[address] = value;
}

bool ChannelReader::holdsEveryKeyCell(const QSet<int> &addresses, int channel) const
{
    const MemoryMap &map = m_model.memoryMap();
    for (int slot = 0; slot < m_model.slotCount(); ++slot) {
        for (const std::optional<int> cell : {map.mainSlot(channel, slot), map.firstModifier(channel, slot), map.secondModifier(channel, slot)}) {
            if (cell && !addresses.contains(*cell))
                return false;
        }
    }
    return true;
}

void ChannelReader::apply(const QList<DumpUpdate> &updates)
{
    for (const DumpUpdate &update : updates) {
        if (update.kind == DumpUpdate::Kind::Param) {
            m_params[update.name] = update.value;
            continue;
        }
        m_keyTexts[update.name] =
            keyContentUpdate(m_keyTexts.value(update.name), update.name, update.label, update.cell);
        Q_EMIT keyUpdated(update.name);
    }
    Q_EMIT pieceParsed();
}

} // namespace qv
