/*
 * Holds what the key pages share: the context and the helpers that create keys, headings and
 * combination rows. A derived page calls the helpers while building its layout; each key receives
 * the context's setKey as its handler, and showSelection() later carries a selection back to the
 * marks on the keys.
 */
#include "keyselection/InputPage.h"

#include "common/TN.h"
#include "keyselection/CombinationRows.h"
#include "keyselection/KB.h"
#include "keyselection/KBP.h"

#include <QBoxLayout>

namespace qv {

InputPage::InputPage(InputContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
}

// The search is recursive, so keys nested in blocks are reached too. Each key decides by its own
// matches(), and keys that no longer match are unmarked in the same pass.
void InputPage::showSelection(const QString &selection)
{
    const auto keys = findChildren<KeyCap *>();
    for (KeyCap *key : keys)
        key->setCurrent(key->matches(selection));
}

// Returns null when the label translates to nothing, so a caller that uses the result must check
// it. Testing before construction keeps an unused key out of the page's children.
KB *InputPage::addKB(QBoxLayout *layout, const QString &usLabel, KeyCap::Tone tone, int width, int height)
{
    if (KB::keyboardTransfer(usLabel, m_context.params).isEmpty())
        return nullptr;
    auto *key = new KB(usLabel, tone, width, height, m_context.setKey, m_context.params, this);
    layout->addWidget(key);
    return key;
}

KBP *InputPage::addKBP(QBoxLayout *layout, const QString &text, const QString &prefix, KeyCap::Tone tone, int width,
                       int height)
{
    auto *key = new KBP(text, tone, width, height, m_context.setKey, prefix, this);
    layout->addWidget(key);
    return key;
}

// Returns the heading so that the caller can give it a text key, as the pages do after passing an
// empty text.
TN *InputPage::addHeading(QBoxLayout *layout, const QString &text)
{
    auto *heading = new TN(text, 14, QFont::DemiBold, Theme::nearBlack, this);
    layout->addWidget(heading);
    return heading;
}

void InputPage::addCombinationRows(QBoxLayout *layout)
{
    if (m_context.forMacro == 1)
        return;
    layout->addSpacing(8);
    layout->addWidget(new CombinationRows(m_context, this));
}

} // namespace qv
