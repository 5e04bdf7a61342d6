#pragma once

#include "keyselection/KeyCap.h"

namespace qv {

// A combination button: puts its modifier in front of the selected key, as the inner
// modifier (row 1) or the outer one (row 2). Its handler receives the modifier.
class KBC : public KeyCap
{
    Q_OBJECT
public:
    KBC(int row, const QString &modifier, Handler handler, QWidget *parent = nullptr);

    int row() const { return m_row; }
    QString sends() const override { return text(); }
    bool matches(const QString &selection) const override;

    // The modifiers in the order of the buttons of a row.
    static const QStringList &modifiers();

private:
    int m_row;
};

} // namespace qv
