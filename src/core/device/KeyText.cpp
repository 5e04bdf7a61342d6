/*
 * Rebuilds a slot's key text after one of its cells was read.
 */
#include "device/KeyText.h"

#include "keys/KeyAssignment.h"

namespace qv {

QString keyContentUpdate(const QString &currentText, const QString &slotName, const QString &label,
                         KeyCellKind kind)
{
    QString assignment = KeyAssignment::fromKeyText(slotName, currentText).assignment;
    // An empty modifier label leaves "A" as it is; "Ctrl" makes it "Ctrl + A".
    if (kind == KeyCellKind::Main)
        assignment = label;
    else if (!label.isEmpty())
        assignment = label + ModifierJoin + assignment;
    return KeyAssignment{slotName, assignment}.text();
}

} // namespace qv
