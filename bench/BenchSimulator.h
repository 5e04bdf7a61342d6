#pragma once

// The device simulator the benchmarks measure against: found beside the bench (or at
// QV_SIM_BINARY), started with its port name written to a file in `dir`.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace qv::bench {

inline QString simulatorPath()
{
    const QString fromEnv = qEnvironmentVariable("QV_SIM_BINARY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qv-device-sim"));
}

// A fresh simulated device of `model`; its port name, or "" when it did not start.
inline QString startSimulator(QProcess &sim, const QTemporaryDir &dir, const QString &model = QStringLiteral("qv-kiro"))
{
    const QString portFile = dir.filePath(QStringLiteral("port"));
    // A name left by the simulator before this one must not be taken for its.
    QFile::remove(portFile);
    sim.start(simulatorPath(), {QStringLiteral("--model"), model, QStringLiteral("--port-file"), portFile});
    if (!sim.waitForStarted(10000))
        return {};
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromLocal8Bit(file.readAll()).trimmed();
            if (!name.isEmpty())
                return name;
        }
        QThread::msleep(10);
    }
    return {};
}

inline void stopSimulator(QProcess &sim)
{
    sim.kill();
    sim.waitForFinished(5000);
}

} // namespace qv::bench
