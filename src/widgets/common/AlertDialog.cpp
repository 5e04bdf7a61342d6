/*
 * Covers the window with a dimming widget, centres a card on it, and turns the user's choice into
 * the result of a coroutine. Buttons, backdrop presses and Escape all end in answer(), whose
 * signal wakes run(); run() then gives the focus back and disposes of the dialog. Input that
 * reaches the dialog is accepted there, and Tab is kept within the card. Subclasses fill the card
 * before run() is called.
 */
#include "common/AlertDialog.h"

#include "common/AppFont.h"
#include "common/ColorButton.h"
#include "common/Theme.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

AlertDialog::AlertDialog(QWidget *context)
    : QWidget(context->window())
    , m_card(new QFrame(this))
{
    setObjectName(QStringLiteral("alertDialog"));
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setStyleSheet(QStringLiteral("#dialogCard { background: white; border-radius: 12px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_card->setGraphicsEffect(shadow);

    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(28, 24, 28, 20);
    cardLayout->setSpacing(16);
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(12);
    // The leading stretch pushes the buttons added later to the right, in the order they are
    // added.
    m_buttons->addStretch(1);
    cardLayout->addLayout(m_content);
    cardLayout->addLayout(m_buttons);

    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addWidget(m_card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    // No layout of the window holds this widget, so it watches the window's resizes to keep
    // covering it.
    parentWidget()->installEventFilter(this);
    // Hidden explicitly, so that showing the window does not bring the dialog up before run().
    hide();
}

QCoro::Task<QVariant> AlertDialog::run()
{
    // Must be noted before the focus moves below, or the dialog would later hand the focus back to
    // itself.
    m_previousFocus = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    show();
    raise();
    if (QWidget *focus = initialFocus())
        focus->setFocus(Qt::PopupFocusReason);
    const QPointer<AlertDialog> self(this);
    const QVariant result = co_await qCoro(this, &AlertDialog::answered);
    if (self) {
        if (m_previousFocus)
            m_previousFocus->setFocus(Qt::PopupFocusReason);
        // Deferred, because the coroutine may be resumed from inside answer(), with a button's
        // click handler still on the stack.
        deleteLater();
    }
    co_return result;
}

void AlertDialog::answer(const QVariant &answer)
{
    if (m_answered)
        return;
    // Set before hide() and the signal, so a second call made in reaction to either one is
    // ignored.
    m_answered = true;
    hide();
    Q_EMIT answered(answer);
}

QPushButton *AlertDialog::addButton(const QString &text, const QColor &color, const QVariant &answer)
{
    auto *button = new ColorButton(text, color, m_card);
    button->setFixedSize(100, 40);
    button->setCornerRadius(8);
    // The value is captured by copy and outlives the caller's variable. It hides the method of the
    // same name, hence the explicit this.
    connect(button, &QPushButton::clicked, this, [this, answer] { this->answer(answer); });
    m_buttons->addWidget(button);
    return button;
}

QWidget *AlertDialog::initialFocus() const
{
    // The card is no Tab stop but can be given the focus by code. Keys it ignores climb to the
    // dialog, so Escape works before a button is focused.
    return m_card;
}

void AlertDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // 0x66 is 102 of 255: black at 40 percent.
    p.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void AlertDialog::mousePressEvent(QMouseEvent *event)
{
    // Only presses outside the card reach the backdrop.
    if (!m_card->geometry().contains(event->position().toPoint()))
        answer(QVariant());
    event->accept();
}

void AlertDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        answer(QVariant());
    // Keys other than Escape are accepted too, or they would climb on to the window's own key
    // handling.
    event->accept();
}

bool AlertDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

bool AlertDialog::focusNextPrevChild(bool next)
{
    // Tab cycles inside the card only.
    QWidget *current = QApplication::focusWidget();
    if (!current)
        return true;
    QWidget *w = current;
    // Follows the window's whole focus ring and skips what lies outside the card. With two
    // buttons, Tab on the second walks past the window's other controls and comes round to the
    // first.
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != current && m_card->isAncestorOf(w) && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != current);
    // Also true when the card has no other stop: the focus stays where it is and the key counts as
    // handled.
    return true;
}

} // namespace qv
