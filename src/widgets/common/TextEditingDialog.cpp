/*
 * Builds a dialog around one line edit and answers with its text. OK and Enter both read the field
 * at the moment they are used, and an event filter on the field selects its content on focus. The
 * translated Cancel label is looked up once, during construction.
 */
#include "common/TextEditingDialog.h"

#include "common/AppFont.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qv {

TextEditingDialog::TextEditingDialog(QWidget *context, const QString &prompt, const QString &initialText)
    : AlertDialog(context)
{
    setObjectName(QStringLiteral("textEditingDialog"));
    auto *column = new QWidget;
    column->setMinimumHeight(80);
    column->setMinimumWidth(360);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(10);
    // Created without a parent, like the field below; adding them to the column's layout makes the
    // column their owner.
    auto *text = new TN(prompt, 16, QFont::Normal, Theme::nearBlack);
    text->setObjectName(QStringLiteral("dialogPrompt"));
    text->setWordWrap(true);
    columnLayout->addWidget(text);

    m_field = new QLineEdit(initialText);
    m_field->setObjectName(QStringLiteral("dialogField"));
    m_field->setFont(AppFont::font(15));
    m_field->setMinimumHeight(36);
    // %1 is the border colour at rest and %2 the one with focus, where the border also grows from
    // 1 to 2 pixels.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px;"
                                          " padding: 0 8px; background: white; }"
                                          "QLineEdit:focus { border: 2px solid %2; }")
                               .arg(Theme::divider.name(), Theme::panelBlue.name()));
    m_field->installEventFilter(this);
    columnLayout->addWidget(m_field);
    columnLayout->addStretch(1);
    contentLayout()->addWidget(column);

    m_cancel = addButton(Translations::text(QStringLiteral("cancel")), Theme::cancelGrey, QVariant(QStringLiteral("")));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_ok = addButton(QStringLiteral("OK"), Theme::okGreen, QVariant());
    m_ok->setObjectName(QStringLiteral("okButton"));
    // OK answers the text as it is when pressed, not as it was when the button was made.
    disconnect(m_ok, &QPushButton::clicked, this, nullptr);
    // Connected after the disconnect above, which drops every clicked connection from this button
    // to the dialog and would remove this one too.
    connect(m_ok, &QPushButton::clicked, this, [this] { answer(m_field->text()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { answer(m_field->text()); });
}

QWidget *TextEditingDialog::initialFocus() const
{
    return m_field;
}

bool TextEditingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Select everything on every focus gain, after QLineEdit has placed its cursor.
    if (watched == m_field && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_field, &QLineEdit::selectAll);
    return AlertDialog::eventFilter(watched, event);
}

} // namespace qv
