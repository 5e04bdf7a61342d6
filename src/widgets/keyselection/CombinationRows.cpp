/*
 * Builds two rows of modifier keys and turns a press into a changed key selection. Both rows share
 * press(), which notes the modifier for its row, reads the current selection through m_context,
 * and hands the combined result back through m_context.setKey.
 */
#include "keyselection/CombinationRows.h"

#include "common/TN.h"
#include "i18n/Translations.h"
#include "keyselection/KBC.h"
#include "keyselection/KeyLayout.h"
#include "keyselection/ModifierCombination.h"

#include <QGridLayout>

namespace qv {

CombinationRows::CombinationRows(InputContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("combinationRows"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(KeyLayout::rowGap);
    for (int row = 1; row <= 2; ++row) {
        auto *heading = new TN(QString(), 13, QFont::DemiBold, Theme::nearBlack);
        heading->setTextKey(QStringLiteral("input.combiKey"), QStringLiteral(" %1").arg(row));
        grid->addWidget(heading, row - 1, 0, Qt::AlignVCenter);
        auto *keys = KeyLayout::row();
        // The row is captured by value because the loop variable is gone by the time a key is
        // pressed.
        for (const QString &modifier : KBC::modifiers())
            keys->addWidget(new KBC(row, modifier, [this, row](const QString &m) { press(row, m); }));
        keys->addStretch(1);
        grid->addLayout(keys, row - 1, 1);
    }
    grid->setColumnStretch(1, 1);
}

void CombinationRows::press(int row, const QString &modifier)
{
    (row == 1 ? m_last1 : m_last2) = modifier;
    // Read at press time, so the modifier applies to the selection as it is now. With nothing
    // selected, the press is still noted above but no key is set.
    const QString selection = m_context.selection();
    if (selection.isEmpty())
        return;
    m_context.setKey(ModifierCombination::apply(selection, row, modifier));
}

} // namespace qv
