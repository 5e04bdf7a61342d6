#pragma once

#include "CliCommand.h"

#include <QCoroTask>
#include <QString>

namespace qv {
struct ModelDescription;
}

namespace qv::cli {

// Asks the device which model it is ("ready;"), as the identification does; "" when it does
// not answer.
QCoro::Task<QString> askModelId(QString portName);

// The model `id` names; prints "qvtool <command>: unknown model ..." when there is none.
const ModelDescription *modelFromOption(const QString &command, const QString &id);

struct ResolvedModel
{
    const ModelDescription *model = nullptr;
    int exitCode = ExitOk; // when there is no model
    bool silent = false;   // the device did not answer; nothing printed yet
};

// The model named by --model (`modelOption`), or else the one the device on `port` reports.
// Prints why there is none, except when the device is silent: each command words that itself.
QCoro::Task<ResolvedModel> resolveModel(QString command, QString port, QString modelOption);

} // namespace qv::cli
