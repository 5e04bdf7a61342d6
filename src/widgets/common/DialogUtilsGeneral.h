#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace qv::DialogUtilsGeneral {

// Shows a GeneralDialog over the window of `context` and waits for it to close: true for
// OK, false for Cancel, nothing when dismissed (Escape, a click outside). Callers must not
// take nothing for true.
QCoro::Task<std::optional<bool>> showEditingDialog(QWidget *context, QString message);

} // namespace qv::DialogUtilsGeneral
