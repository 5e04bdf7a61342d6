/*
 * Runs the simulator as a child process and learns what it did from files in a temporary folder.
 * start() passes the file paths and waits for the port name; the query methods then read the logs
 * and the memory file afresh on each call, so results can grow while the simulator runs. Commands
 * are filtered for repeats caused by a late simulator before they are counted or returned.
 */
#include "SimDevice.h"

#include "link/SerialOps.h"

#include <QCoroTask>
#include <QTest>

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace qv::test {

namespace {

QString filePath(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QString::fromLatin1(name));
}

} // namespace

SimDevice::SimDevice(QString model, QStringList extraArgs)
    : m_model(std::move(model))
    , m_extraArgs(std::move(extraArgs))
{
    // The simulator's error output goes straight to the test's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimDevice::~SimDevice()
{
    stop();
}

bool SimDevice::start()
{
    const QString binary = qEnvironmentVariable("QV_SIM_BINARY");
    if (binary.isEmpty()) {
        m_error = QStringLiteral("QV_SIM_BINARY is not set");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString portFile = filePath(m_dir, "port");
    // A name left by an earlier start would otherwise be read below as the new port.
    QFile::remove(portFile);
    QStringList args{QStringLiteral("--model"), m_model,
                     QStringLiteral("--port-file"), portFile,
                     QStringLiteral("--log"), filePath(m_dir, "commands.log"),
                     QStringLiteral("--answer-log"), filePath(m_dir, "answers.log"),
                     QStringLiteral("--memory-out"), filePath(m_dir, "memory.json")};
    args << m_extraArgs;
    m_process.start(binary, args);
    if (!m_process.waitForStarted(20000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binary, m_process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(20000);
    // The file may be missing or still empty at first, so polling goes on until it holds a name,
    // the simulator ends or 20 s pass.
    while (!deadline.hasExpired()) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_portName = QString::fromLocal8Bit(file.readAll()).trimmed();
            if (!m_portName.isEmpty())
                return true;
        }
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the simulator ended (status %1) before naming its port").arg(m_process.exitCode());
            return false;
        }
        QThread::msleep(10);
    }
    m_error = QStringLiteral("the simulator named no port within 20 s");
    return false;
}

// Asks the process to end and kills it if it is still running after 5 s; does nothing when it is
// not running.
void SimDevice::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SimDevice::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QStringList SimDevice::receivedCommands() const
{
    QStringList lines = logLines("commands.log");
    // Answers, by the request's line in the command log: how long at most the tool had no byte
    // of it, and how much of that the simulator's options asked for.
    QHash<int, std::pair<int, int>> answers;
    for (const QString &line : logLines("answers.log")) {
        // Tab-separated: request line, longest wait in ms, and the part of that wait the options
        // asked for. Lines without exactly three fields are ignored.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 3)
            answers.insert(fields.at(0).toInt(), {fields.at(1).toInt(), fields.at(2).toInt()});
    }
    // A request the tool asked again because the simulator, starved of the processor, may have
    // let its answer's first byte come later than the tool waits (when its options alone would
    // have answered in time) is the simulator's doing, not the tool's: such a repeat is left
    // out, every other byte still counts.
    QStringList commands;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto late = answers.constFind(int(i) - 1);
        // Dropped only if the text equals the line before and that line's answer reached the time
        // limit without the options alone accounting for it. A repeat after a deliberately long
        // delay stays in.
        const bool askedAgain = i > 0 && lines.at(i) == lines.at(i - 1) && late != answers.constEnd()
            && late->first >= AnswerTimeoutMs && late->second < AnswerTimeoutMs;
        if (!askedAgain)
            commands << lines.at(i);
    }
    return commands;
}

QStringList SimDevice::logLines(const char *name) const
{
    QFile file(filePath(m_dir, name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // A final newline leaves an empty last piece, which would count as a command.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Counts filtered commands, and sleeps between looks without turning the event loop, so nothing
// that depends on this thread's events advances meanwhile.
bool SimDevice::waitForCommands(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (receivedCommands().size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Sends a marker command through the port and returns what was logged ahead of it, so commands
// sent earlier on the same link have arrived by then. On failure the list holds one explanatory
// line instead.
QStringList SimDevice::commandsBeforeMarker(const QString &via) const
{
    const QString marker = QStringLiteral("marker;");
    // Markers from earlier calls stay in the log, so arrival shows as a higher count, not as mere
    // presence.
    const qsizetype markersBefore = receivedCommands().count(marker);
    if (!QCoro::waitFor(SerialWrite(via.isEmpty() ? m_portName : via, marker)))
        return {QStringLiteral("(the marker could not be sent)")};
    if (!QTest::qWaitFor([&] { return receivedCommands().count(marker) > markersBefore; }, 10000))
        return {QStringLiteral("(the marker did not arrive)")};
    const QStringList commands = receivedCommands();
    return commands.mid(0, commands.lastIndexOf(marker));
}

// Reads the simulator's memory file as cell number to value; the map is empty when the file cannot
// be opened.
QMap<int, int> SimDevice::cells() const
{
    QMap<int, int> cells;
    QFile file(filePath(m_dir, "memory.json"));
    if (!file.open(QIODevice::ReadOnly))
        return cells;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        cells.insert(it.key().toInt(), it.value().toInt());
    return cells;
}

} // namespace qv::test
