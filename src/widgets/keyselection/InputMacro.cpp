/*
 * Asks for the macro slot addresses of the model, uses just their number, and lays out one button
 * per slot in rows of ten.
 */
#include "keyselection/InputMacro.h"

#include "common/TN.h"
#include "i18n/Translations.h"
#include "keys/MacroSlots.h"
#include "keyselection/KeyLayout.h"

namespace qv {

InputMacro::InputMacro(InputContext context, QWidget *parent)
    : InputPage(std::move(context), parent)
{
    setObjectName(QStringLiteral("InputMacro"));
    m_slotCount = int(macroSlotAddresses(this->context().model).size());
    // Rounds up to whole rows: 10 slots give 1 row, 11 give 2, and 0 give none.
    m_rows = (m_slotCount + 9) / 10;

    auto *page = KeyLayout::column(KeyLayout::rowGap);
    setLayout(page);
    addHeading(page, QString())->setTextKey(QStringLiteral("input.macro"));
    page->addSpacing(4);
    for (int r = 0; r < m_rows; ++r) {
        auto *row = KeyLayout::row(5);
        // Slots count from 1. With 16 slots, the second row (r = 1) runs from 11 to 16, cut short
        // by qMin().
        for (int k = r * 10 + 1; k <= qMin(r * 10 + 10, m_slotCount); ++k)
            addKBP(row, QString::number(k), QStringLiteral("Macro."), KeyCap::Tone::Macro, 55, 40);
        row->addStretch(1);
        page->addLayout(row);
    }
    page->addStretch(1);
}

} // namespace qv
