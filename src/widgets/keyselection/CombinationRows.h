#pragma once

#include "keyselection/InputContext.h"

#include <QWidget>

namespace qv {

// The two rows of combination buttons at the foot of the keyboard and number-pad pages.
// Row 1 sets the inner modifier, row 2 the outer one (see ModifierCombination).
class CombinationRows : public QWidget
{
    Q_OBJECT
public:
    explicit CombinationRows(InputContext context, QWidget *parent = nullptr);

    // The modifier last pressed in row 1 or 2; only a record, "" before any press.
    QString lastModifier(int row) const { return row == 1 ? m_last1 : m_last2; }

private:
    void press(int row, const QString &modifier);

    InputContext m_context;
    QString m_last1;
    QString m_last2;
};

} // namespace qv
