/*
 * Turns one received command text into the bytes the simulated device sends back, changing its
 * memory cells on the way. handle() first asks runningVersion() whether a program runs at all,
 * then tries the known commands in order; terminated text that none of them takes ends in
 * writeCell(). The cells, the count of stick requests and the random generator carry over from one
 * command to the next, so a reply can depend on the commands before it. StickScenario holds the
 * rules for the stick readings and SimResponder applies them.
 */
#include "SimResponder.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace qv::sim {

namespace {

constexpr int StickCentre = 512;
constexpr int StickForward = 880;
constexpr int StickNoise = 3;

// Signs, spaces and an empty text are refused too, so the number conversions that follow see plain
// ASCII digits.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::optional<StickScenario> StickScenario::parse(const QString &text)
{
    StickScenario scenario;
    if (text == QLatin1String("neutral"))
        return scenario;
    if (text == QLatin1String("forward")) {
        scenario.kind = Kind::Forward;
        return scenario;
    }
    // Both numbers must be there and unsigned: "fixed:100,900" gives x 100 and y 900, while
    // "fixed:100" gives nothing.
    static const QRegularExpression fixed(QStringLiteral("^fixed:(\\d+),(\\d+)$"));
    const QRegularExpressionMatch match = fixed.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    scenario.kind = Kind::Fixed;
    scenario.x = match.captured(1).toInt();
    scenario.y = match.captured(2).toInt();
    return scenario;
}

SimResponder::SimResponder(const SimModel &model, int version, int direction, StickScenario stick, unsigned seed)
    : m_model(model)
    , m_version(version)
    , m_direction(direction)
    , m_stick(stick)
    , m_random(seed)
    , m_cells(model.defaultCells())
{
}

QByteArray SimResponder::integer(int value) const
{
    return QByteArray::number(value) + "\r\n";
}

int StickScenario::noiseAmount() const
{
    // An explicit 0 counts as set, which makes neutral and forward readings steady.
    if (noise >= 0)
        return noise;
    return kind == Kind::Fixed ? 0 : StickNoise;
}

bool StickScenario::silentAt(int request) const
{
    // The end of the run is exclusive: first 3 and count 2 silence requests 3 and 4, and 5 is
    // answered again.
    return silentCount > 0 && request >= silentFirst && request < silentFirst + silentCount;
}

int SimResponder::stickReading(bool xAxis)
{
    int centre = StickCentre;
    if (m_stick.kind == StickScenario::Kind::Fixed)
        centre = xAxis ? m_stick.x : m_stick.y;
    else if (!xAxis && m_stick.kind == StickScenario::Kind::Forward)
        centre = StickForward;
    const int amount = m_stick.noiseAmount();
    // Without noise nothing is drawn, so the random sequence does not advance.
    if (amount == 0)
        return centre;
    std::uniform_int_distribution<int> noise(-amount, amount);
    // A reading never goes below 0: a fixed 1 with noise 3 can come to -2, which is sent as 0.
    return std::max(0, centre + noise(m_random));
}

QByteArray SimResponder::stickReply(bool xAxis)
{
    // Counted before the check, so the first request is number 1, and unanswered requests count as
    // well.
    ++m_stickRequests;
    if (m_stick.silentAt(m_stickRequests))
        return QByteArray();
    return integer(stickReading(xAxis));
}

QByteArray SimResponder::dump(int channel) const
{
    QByteArray text;
    // The cells are handed to the model for both the choice of addresses and the values, so a dump
    // shows the memory as it is now. Each line is address and value run together without a
    // separator.
    for (const int address : m_model.dumpAddresses(channel, m_cells)) {
        text += m_model.formatAddress(address).toLatin1();
        text += QByteArray::number(m_model.dumpValue(address, channel, m_cells));
        text += "\r\n";
    }
    return text;
}

bool SimResponder::writeCell(const QString &body)
{
    // Address and value are told apart only by the model's address width.
    if (!allDigits(body) || body.size() <= m_model.addressWidth)
        return false;
    // With an address width of 3, "0050097" is split into "005" and "0097": value 97 for cell 5.
    const int address = body.left(m_model.addressWidth).toInt();
    bool ok = false;
    const qlonglong value = body.mid(m_model.addressWidth).toLongLong(&ok);
    // The text is all digits here, so this fails only for a number too large for 64 bits.
    if (!ok)
        return false;
    // Reported as not written, so handle() leaves memoryChanged false for a stuck cell.
    if (m_stuckCells.contains(address))
        return false;
    // The upper bound keeps the value within int before it is narrowed. An address not yet in the
    // map gets a new entry.
    m_cells[address] = int(std::clamp<qlonglong>(value, 0, 1 << 30));
    return true;
}

std::optional<int> SimResponder::runningVersion() const
{
    QFile file(m_firmwareFile);
    if (m_firmwareFile.isEmpty() || !file.exists())
        return m_version;
    // A file that is there but cannot be opened counts as a program that does not run, unlike a
    // missing one.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression program(QStringLiteral("^qv-sim-firmware version (\\d+)\\s*$"));
    // At most 200 bytes are read, enough for the one line that counts; the pattern allows for its
    // line end.
    const QRegularExpressionMatch match = program.match(QString::fromLatin1(file.readLine(200)));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

SimResponder::Reply SimResponder::handle(const QString &command)
{
    Reply reply;
    // A board whose flash holds no program it can run answers nothing.
    const std::optional<int> version = runningVersion();
    if (!version)
        return reply;
    // The terminator matters: digits without ";" are never written to memory and get no answer.
    const bool terminated = command.endsWith(QLatin1Char(';'));
    const QString body = terminated ? command.chopped(1) : command;

    if (command == QLatin1String("ready;")) {
        // The name goes out without a line end, unlike the numbers made by integer().
        reply.bytes = m_model.name.toLatin1();
    } else if (command == QLatin1String("version;") || command == QLatin1String("version")) {
        reply.bytes = integer(*version);
    } else if (command == QLatin1String("direction;")) {
        reply.bytes = integer(m_direction);
    } else if (command == QLatin1String("keyboard")) {
        // A cell the map does not hold reads as 255, the same as an erased one.
        reply.bytes = integer(m_cells.value(m_model.keyboardCell(), 255));
    } else if (command == QLatin1String("releaseWait")) {
        // A negative cell number leaves the reply empty, so such a model does not answer this
        // command.
        if (m_model.releaseWaitCell() >= 0)
            reply.bytes = integer(m_cells.value(m_model.releaseWaitCell(), 255));
    } else if (command == QLatin1String("xSTK;") || command == QLatin1String("ySTK;")) {
        reply.bytes = stickReply(command.startsWith(QLatin1Char('x')));
    } else if (!m_model.fourDigit() && (command == QLatin1String("read100;") || command == QLatin1String("read200;"))) {
        const int channel = command == QLatin1String("read100;") ? 0 : 1;
        // A model with a single channel leaves "read200;" unanswered.
        if (channel < m_model.channelCount) {
            reply.bytes = dump(channel);
            reply.dump = true;
        }
    } else if (m_model.fourDigit() && body.startsWith(QLatin1String("channel")) && terminated) {
        const QString digits = body.mid(7);
        const int number = digits.toInt();
        // Exactly two digits are needed: "channel01;" is answered, "channel1;" is not. Commands
        // count channels from 1, dump() from 0.
        if (digits.size() == 2 && allDigits(digits) && number >= 1 && number <= m_model.channelCount) {
            reply.bytes = dump(number - 1);
            reply.dump = true;
        }
    } else if (command == QLatin1String("00990;") && m_resetOnPrepare) {
        // The prepare command is all digits, so its branches must stay ahead of writeCell(): with
        // an address width of 4, "00990" would write 0 to cell 99.
        for (int &value : m_cells)
            value = 255;
        reply.memoryChanged = true;
    } else if (command == QLatin1String("complete;") || command == QLatin1String("00990;")
               || command == QLatin1String("ledColor;")) {
        // Triggers: the device acts, nothing is answered.
    } else if (terminated) {
        // True for each stored value, even one equal to what the cell held before.
        reply.memoryChanged = writeCell(body);
    }
    return reply;
}

} // namespace qv::sim
