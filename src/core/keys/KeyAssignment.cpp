/*
 * Joins slot and assignment with Separator and splits at its first occurrence; the slot returned
 * is the caller's, never compared with the text.
 */
#include "keys/KeyAssignment.h"

namespace qv {

QString KeyAssignment::text() const
{
    return slot + Separator + assignment;
}

KeyAssignment KeyAssignment::fromKeyText(const QString &slot, const QString &keyText)
{
    const qsizetype at = keyText.indexOf(Separator);
    if (at <= 0)
        return {slot, {}};
    return {slot, keyText.mid(at + Separator.size())};
}

} // namespace qv
