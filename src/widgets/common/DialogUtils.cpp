/*
 * Awaits the text dialog and turns its answer into an optional, where an invalid variant becomes
 * nullopt and thus stays distinct from "".
 */
#include "common/DialogUtils.h"

#include "common/TextEditingDialog.h"

namespace qv::DialogUtils {

QCoro::Task<std::optional<QString>> showEditingDialog(QWidget *context, QString prompt, QString initialText)
{
    auto *dialog = new TextEditingDialog(context, prompt, initialText);
    const QVariant answer = co_await dialog->run();
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace qv::DialogUtils
