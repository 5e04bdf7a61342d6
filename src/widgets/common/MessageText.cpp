#include "common/MessageText.h"

#include "common/TN.h"
#include "common/Theme.h"
#include "settings/MessageLine.h"

namespace qv {

TN *makeMessageText(qreal pointSize, int lines, QWidget *parent, MessageLine *line)
{
    auto *text = new TN(QString(), pointSize, QFont::Medium, Theme::errorRed, parent);
    text->setObjectName(QStringLiteral("messageLine"));
    text->setWordWrap(true);
    text->setMinimumHeight(lines * text->fontMetrics().lineSpacing());
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (line)
        QObject::connect(line, &MessageLine::changed, text, [text, line] { text->setText(line->text()); });
    return text;
}

} // namespace qv
