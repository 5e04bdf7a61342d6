#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace qv::DialogUtils {

// Shows a TextEditingDialog over the window of `context` and waits for it to close: the
// text for OK or Enter, "" for Cancel, nothing when dismissed. Callers treat "" like a
// cancellation.
QCoro::Task<std::optional<QString>> showEditingDialog(QWidget *context, QString prompt, QString initialText);

} // namespace qv::DialogUtils
