/*
 * Labels with either fixed text, which their owner must translate, or a catalogue key, which the
 * label looks up again itself on each LanguageChange event.
 */
#include "common/TN.h"

#include "common/AppFont.h"
#include "i18n/Translations.h"

#include <QEvent>

namespace qv {

TN::TN(const QString &text, qreal size, QFont::Weight weight, const QColor &color, QWidget *parent)
    : QLabel(text, parent)
{
    // Markup characters in a message or path appear as typed instead of being interpreted.
    setTextFormat(Qt::PlainText);
    setFont(AppFont::font(size, weight));
    setLocale(AppFont::textLocale());
    setColor(color);
}

void TN::setColor(const QColor &color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

// The key outlives a later plain setText, so the next change of language shows the catalogue text
// again.
void TN::setTextKey(const QString &flatKey, const QString &suffix)
{
    m_textKey = flatKey;
    m_suffix = suffix;
    setText(Translations::text(flatKey) + suffix);
}

void TN::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && !m_textKey.isEmpty())
        setText(Translations::text(m_textKey) + m_suffix);
    QLabel::changeEvent(event);
}

} // namespace qv
