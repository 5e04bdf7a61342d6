/*
 * Sets the short label and an object name that includes the prefix, such as "KBP:Num7".
 */
#include "keyselection/KBP.h"

namespace qv {

KBP::KBP(const QString &text, Tone tone, int width, int height, Handler handler, const QString &prefix,
         QWidget *parent)
    : KeyCap(tone, width, height, std::move(handler), parent)
    , m_prefix(prefix)
{
    setText(text);
    setObjectName(QStringLiteral("KBP:") + prefix + text);
}

} // namespace qv
