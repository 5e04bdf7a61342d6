#pragma once

#include "keyselection/InputPage.h"

namespace qv {

// The macro page: one button per macro slot of the model, ten to a row; button k sends "Macro.k".
class InputMacro : public InputPage
{
    Q_OBJECT
public:
    explicit InputMacro(InputContext context, QWidget *parent = nullptr);

    int slotCount() const { return m_slotCount; }
    int rows() const { return m_rows; }

private:
    int m_slotCount = 0;
    int m_rows = 1;
};

} // namespace qv
