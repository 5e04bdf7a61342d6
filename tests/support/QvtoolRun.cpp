/*
 * Runs the tool as a child process and collects its exit code and output. Input is written and its
 * channel closed before the wait, so a tool that reads to the end of input can finish.
 */
#include "QvtoolRun.h"

#include <QProcess>
#include <QTest>

namespace qv::test {

QvtoolRun runQvtool(const QStringList &args, const QByteArray &input, const QHash<QString, QString> &env, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An entry here replaces an inherited variable of the same name.
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("QV_QVTOOL_BINARY"), args);
    QvtoolRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    // On a timeout the child is killed and reaped, and the result keeps exitCode -1 with both
    // texts empty.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 as well, but its output is still collected below.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QvtoolRun runQvtoolOnDevice(const QStringList &args, const QByteArray &input, const QHash<QString, QString> &env)
{
    QvtoolRun run = runQvtool(args, input, env, 180000);
    run.out = run.out.trimmed();
    run.err = run.err.trimmed();
    return run;
}

} // namespace qv::test
