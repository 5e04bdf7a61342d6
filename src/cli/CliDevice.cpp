#include "CliDevice.h"

#include "catalog/ModelCatalog.h"
#include "link/SerialOps.h"
#include "platform/Delay.h"

namespace qv::cli {

namespace {

constexpr int ReadyAttempts = 10;
constexpr int ReadyPauseMs = 100;

} // namespace

QCoro::Task<QString> askModelId(QString portName)
{
    const PortHandle port{portName};
    co_await TempForUno4(port);
    for (int attempt = 0; attempt < ReadyAttempts; ++attempt) {
        const QString answer = co_await paramUpdateStr(port);
        co_await waitMs(ReadyPauseMs);
        if (!answer.isEmpty())
            co_return answer.trimmed().toLower();
    }
    co_return QString();
}

const ModelDescription *modelFromOption(const QString &command, const QString &id)
{
    const ModelDescription *model = ModelCatalog::find(id);
    if (!model)
        printError(QStringLiteral("qvtool %1: unknown model \"%2\" (models: %3)")
                       .arg(command, id, ModelCatalog::modelIds().join(QStringLiteral(", "))));
    return model;
}

QCoro::Task<ResolvedModel> resolveModel(QString command, QString port, QString modelOption)
{
    ResolvedModel resolved;
    if (!modelOption.isEmpty()) {
        resolved.model = modelFromOption(command, modelOption);
        if (!resolved.model)
            resolved.exitCode = ExitUsage;
        co_return resolved;
    }
    const QString id = co_await askModelId(port);
    if (id.isEmpty()) {
        resolved.silent = true;
        resolved.exitCode = ExitDeviceFailed;
        co_return resolved;
    }
    resolved.model = ModelCatalog::find(id);
    if (!resolved.model) {
        printError(QStringLiteral("qvtool %1: the device on %2 is \"%3\", not a known model").arg(command, port, id));
        resolved.exitCode = ExitDeviceFailed;
    }
    co_return resolved;
}

} // namespace qv::cli
