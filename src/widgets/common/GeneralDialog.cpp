/*
 * Fills an AlertDialog with a wrapped message and two buttons, Cancel being added before OK. Both
 * button pointers are set in the constructor body, so initialFocus and the accessors are usable
 * only after construction.
 */
#include "common/GeneralDialog.h"

#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QBoxLayout>
#include <QPushButton>

namespace qv {

GeneralDialog::GeneralDialog(QWidget *context, const QString &message)
    : AlertDialog(context)
{
    setObjectName(QStringLiteral("generalDialog"));
    auto *column = new QWidget;
    column->setMinimumHeight(80);
    column->setMinimumWidth(320);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the column's layout makes the column its owner.
    auto *text = new TN(message, 16, QFont::Normal, Theme::nearBlack);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setWordWrap(true);
    columnLayout->addWidget(text);
    // Takes up the spare height, so a one-line message stays at the top of the 80 pixel minimum.
    columnLayout->addStretch(1);
    contentLayout()->addWidget(column);

    m_cancel = addButton(Translations::text(QStringLiteral("cancel")), Theme::cancelGrey, false);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_ok = addButton(QStringLiteral("OK"), Theme::okGreen, true);
    m_ok->setObjectName(QStringLiteral("okButton"));
}

QWidget *GeneralDialog::initialFocus() const
{
    // Every question guards a change that cannot be taken back: a stray Space or Enter cancels.
    return m_cancel;
}

} // namespace qv
