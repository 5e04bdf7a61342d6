#include "device/KeyText.h"

namespace qv {

QString assignmentOf(const QString &keyText)
{
    const qsizetype at = keyText.indexOf(KeyTextSeparator);
    if (at <= 0)
        return {};
    return keyText.mid(at + KeyTextSeparator.size());
}

QString keyContentUpdate(const QString &currentText, const QString &slotName, const QString &label,
                         KeyCellKind kind)
{
    QString assignment = assignmentOf(currentText);
    if (kind == KeyCellKind::Main)
        assignment = label;
    else if (!label.isEmpty())
        assignment = label + ModifierJoin + assignment;
    return slotName + KeyTextSeparator + assignment;
}

} // namespace qv
