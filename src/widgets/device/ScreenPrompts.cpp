#include "device/ScreenPrompts.h"

#include "common/DialogUtils.h"
#include "common/DialogUtilsGeneral.h"

namespace qv {

QCoro::Task<bool> ScreenPrompts::confirm(QString message)
{
    if (!m_context)
        co_return false;
    const std::optional<bool> answer = co_await DialogUtilsGeneral::showEditingDialog(m_context, message);
    co_return answer.value_or(false);
}

QCoro::Task<std::optional<QString>> ScreenPrompts::askName(QString prompt)
{
    if (!m_context)
        co_return std::nullopt;
    co_return co_await DialogUtils::showEditingDialog(m_context, prompt, QString());
}

} // namespace qv
