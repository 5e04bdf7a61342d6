/*
 * Awaits the confirmation dialog and turns its answer into an optional, so that an invalid variant
 * is not flattened into false.
 */
#include "common/DialogUtilsGeneral.h"

#include "common/GeneralDialog.h"

namespace qv::DialogUtilsGeneral {

QCoro::Task<std::optional<bool>> showEditingDialog(QWidget *context, QString message)
{
    auto *dialog = new GeneralDialog(context, message);
    const QVariant answer = co_await dialog->run();
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

} // namespace qv::DialogUtilsGeneral
