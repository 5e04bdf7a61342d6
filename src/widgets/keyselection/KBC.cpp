/*
 * Implements the combination buttons, which differ from other keys in being marked by a modifier
 * of the selection.
 */
#include "keyselection/KBC.h"

#include "keyselection/ModifierCombination.h"

#include <QStringList>

namespace qv {

KBC::KBC(int row, const QString &modifier, Handler handler, QWidget *parent)
    : KeyCap(Tone::Combination, 95, 30, std::move(handler), parent)
    , m_row(row)
{
    setText(modifier);
    setObjectName(QStringLiteral("KBC%1:%2").arg(row).arg(modifier));
}

// Looks just at this row's modifier, so the same modifier in the other position does not mark the
// button. An absent modifier comes back empty and matches nothing.
bool KBC::matches(const QString &selection) const
{
    const QString present = m_row == 1 ? ModifierCombination::innerOf(selection) : ModifierCombination::outerOf(selection);
    return !present.isEmpty() && present == text();
}

const QStringList &KBC::modifiers()
{
    static const QStringList list{"L-Shift", "L-Ctrl", "L-Alt", "L-Command", "R-Shift", "R-Ctrl", "R-Alt", "R-Command"};
    return list;
}

} // namespace qv
