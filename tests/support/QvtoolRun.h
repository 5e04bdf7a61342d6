#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace qv::test {

// What one run of qvtool left behind. exitCode is -1 when it did not start, crashed or was
// stopped for taking too long.
struct QvtoolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the qvtool under test (env QV_QVTOOL_BINARY) with `args`, feeds it `input` on standard
// input and closes that, and waits up to `timeoutMs` for it to end. `env` is added to this
// process's environment. The wait turns the event loop, so servers living on this test's
// thread (the local vendor server) go on answering.
QvtoolRun runQvtool(const QStringList &args, const QByteArray &input = {}, const QHash<QString, QString> &env = {},
                    int timeoutMs = 60000);

// runQvtool for a command on the device simulator, which runs in real time (up to 3 minutes),
// with standard output and error trimmed.
QvtoolRun runQvtoolOnDevice(const QStringList &args, const QByteArray &input = {},
                            const QHash<QString, QString> &env = {});

} // namespace qv::test
