/*
 * Gates device operations: the port lock is taken first, then the device is asked for its model,
 * and the answer is sorted into one outcome. The lock travels to the caller inside the result.
 */
#include "device/DeviceCheck.h"

#include "catalog/ModelCatalog.h"
#include "device/DeviceIdentification.h"
#include "link/LinkConsole.h"
#include "link/PortStatus.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"

namespace qv {

namespace {

// One question in the usual case; a busy machine may need one more before the answer comes.
constexpr int ReadyAttempts = 3;
constexpr int ReadyPauseMs = 100;

// A plain function: the handle is built outside any co_await expression (g++ 12).
QCoro::Task<QString> askReady(const QString &portName)
{
    return paramUpdateStr(PortHandle{portName});
}

} // namespace

QCoro::Task<PortLock::Hold> holdPortForOperation(QString portName)
{
    co_return co_await PortLock::hold(portName);
}

QCoro::Task<DeviceCheck> checkDevice(QString portName, QString modelId)
{
    DeviceCheck check;
    check.lock = co_await PortLock::hold(portName);
    if (!check.lock.held()) {
        check.outcome = DeviceCheck::Outcome::PortBusy;
        co_return check;
    }
    QString answer;
    // Only an empty answer is asked again; a garbled one ends the loop and is judged below.
    for (int attempt = 0; attempt < ReadyAttempts && answer.isEmpty(); ++attempt) {
        answer = co_await askReady(portName);
        // Waits after an answered question too, so the caller's next exchange starts no sooner
        // than this pause.
        co_await waitMs(ReadyPauseMs);
        if (lastPortError(portName).isFinal())
            break;
    }
    check.answeredModel = modelIdFromAnswer(answer);
    // The answer was lower-cased, so "QV-Kiro" matches only a modelId of "qv-kiro".
    if (modelId.isEmpty() ? ModelCatalog::byId(check.answeredModel) != nullptr : check.answeredModel == modelId)
        check.outcome = DeviceCheck::Outcome::Confirmed;
    else if (!modelId.isEmpty() && ModelCatalog::byId(check.answeredModel))
        check.outcome = DeviceCheck::Outcome::OtherModel;
    else
        check.outcome = DeviceCheck::Outcome::NoAnswer;
    // Percent-encoding keeps control characters of a garbled answer visible: a carriage return
    // prints as %0D.
    if (!check.ok())
        linkConsoleLine(QStringLiteral("%1: the device answered \"%2\" to \"ready;\", not \"%3\"; nothing is written")
                            .arg(portName, QString::fromLatin1(answer.toLatin1().toPercentEncoding(" -")),
                                 modelId.isEmpty() ? QStringLiteral("a model") : modelId));
    // Failed outcomes carry the held lock as well, until the caller drops the result.
    co_return check;
}

} // namespace qv
