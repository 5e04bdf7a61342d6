/*
 * Builds a screen's message label and fills it from a MessageLine. Control runs in a circle: a
 * change of the line calls showMessage, which updates text, colour, selectability and close button
 * together, and a click on that button goes back to the line as a dismissal. The label and the
 * button share no pointer; the button is found again by its object name.
 */
#include "common/MessageText.h"

#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"
#include "settings/MessageLine.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace qv {

namespace {

constexpr int CloseSize = 24;

// The close button of a message that stays: named in the current language, and again after
// every change of language.
class MessageCloseButton : public QToolButton
{
public:
    explicit MessageCloseButton(QWidget *parent)
        : QToolButton(parent)
    {
        setObjectName(QStringLiteral("messageClose"));
        setText(QStringLiteral("✕"));
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(CloseSize, CloseSize);
        // Hidden explicitly, so showing the label does not bring the button up with it;
        // showMessage decides from then on.
        hide();
        retranslate();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QToolButton::changeEvent(event);
    }

private:
    void retranslate()
    {
        const QString text = Translations::text(QStringLiteral("messageClose"));
        setToolTip(text);
        setAccessibleName(text);
    }
};

// Null when the label has no direct child of that name, which showMessage tolerates. The name must
// stay the same as the one MessageCloseButton gives itself.
QToolButton *closeButtonOf(TN *label)
{
    return label->findChild<QToolButton *>(QStringLiteral("messageClose"), Qt::FindDirectChildrenOnly);
}

} // namespace

TN *makeMessageText(qreal pointSize, int lines, QWidget *parent, MessageLine *line)
{
    auto *text = new TN(QString(), pointSize, QFont::Medium, Theme::errorRed, parent);
    text->setObjectName(QStringLiteral("messageLine"));
    text->setWordWrap(true);
    // Measured with the font TN's constructor has already set: 2 lines at a spacing of 20 pixels
    // reserve 40.
    text->setMinimumHeight(lines * text->fontMetrics().lineSpacing());
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *close = new MessageCloseButton(text);
    auto *layout = new QHBoxLayout(text);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(close, 0, Qt::AlignTop | Qt::AlignRight);
    if (line) {
        const QPointer<MessageLine> guarded(line);
        // The line is the context object, so this connection ends with it; the one below ends with
        // the label or the line, whichever goes first.
        QObject::connect(close, &QToolButton::clicked, line, [guarded] {
            if (guarded)
                guarded->dismiss();
        });
        QObject::connect(line, &MessageLine::changed, text, [text, line] { showMessage(text, *line); });
    }
    return text;
}

void showMessage(TN *label, const MessageLine &line)
{
    // Compared before setText, since afterwards the two would always be equal and no message would
    // be announced.
    const bool changed = label->text() != line.text();
    label->setText(line.text());
    label->setColor(line.isFailure() ? Theme::errorRed : Theme::calmGreen);
    const bool stays = line.staysUntilDismissed() && !line.text().isEmpty();
    // A path or a tool's output is there to be copied.
    label->setTextInteractionFlags(stays ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    label->setContentsMargins(0, 0, stays ? CloseSize + 8 : 0, 0);
    if (QToolButton *close = closeButtonOf(label))
        close->setVisible(stays);
    // A screen reader says a new message at once, wherever the focus is: the line is a live
    // region (its name is its text), and a failure is an alert.
    if (changed && !line.text().isEmpty()) {
        // Set before the events go out, so a screen reader that queries the label on hearing them
        // finds the description that belongs to this message.
        label->setAccessibleDescription(line.isFailure() ? Translations::text(QStringLiteral("access.failure"))
                                                         : QString());
        QAccessibleEvent nameChanged(label, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
        if (line.isFailure()) {
            QAccessibleEvent alert(label, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
}

} // namespace qv
