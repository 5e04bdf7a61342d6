#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

// Runs the device simulator (QV_SIM_BINARY) for one test: start() waits until it has a port,
// the destructor stops it.
//
//     SimDevice sim("qv-kiro", {"--version", "28"});
//     QVERIFY2(sim.start(), qPrintable(sim.errorText()));
//     ... exchanges on sim.portName() ...
//     QVERIFY(sim.waitForCommands(3));
//     QCOMPARE(sim.receivedCommands(), QStringList({"ready;", "version;", "direction;"}));
class SimDevice
{
public:
    explicit SimDevice(QString model = QStringLiteral("qv-kiro"), QStringList extraArgs = {});
    ~SimDevice();
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    // Starts the simulator and waits (up to 20 s) for its port name.
    bool start();
    void stop();
    bool isRunning() const;

    QString portName() const { return m_portName; }
    QString errorText() const { return m_error; }
    // A folder that lives as long as this object, for memory files and the like.
    QString dir() const { return m_dir.path(); }

    // Every command the simulator received so far, raw, in order; but for a request the tool
    // asked again only because a starved simulator answered the first one late (past the tool's
    // time limit, when nothing it was told to do made it late).
    QStringList receivedCommands() const;
    // Waits (up to `timeoutMs`) until at least `count` commands were received.
    bool waitForCommands(int count, int timeoutMs = 10000) const;
    // Every command received before now, proven by order rather than by waiting: exchanges on one
    // port go out one after another, so once a marker sent now has arrived (turning the event
    // loop meanwhile), so has everything queued before it. The marker ("marker;") stays in
    // receivedCommands(). On failure the list holds one line in parentheses that says why.
    // `via` names the port the code under test used when that is another name for this one.
    QStringList commandsBeforeMarker(const QString &via = QString()) const;
    // The simulator's memory after the commands received so far (address to value).
    QMap<int, int> cells() const;

private:
    QStringList logLines(const char *name) const;

    QString m_model;
    QStringList m_extraArgs;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_portName;
    QString m_error;
};

} // namespace qv::test
