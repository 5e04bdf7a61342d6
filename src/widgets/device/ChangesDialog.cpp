#include "device/ChangesDialog.h"

#include "common/AppFont.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace qv {

namespace {

QString text(const char *key, const QString &param = QString())
{
    return param.isNull() ? Translations::text(QLatin1String(key)) : Translations::text(QLatin1String(key), param);
}

bool changesNothing(const QList<ChannelChanges> &changes)
{
    return std::all_of(changes.cbegin(), changes.cend(),
                       [](const ChannelChanges &c) { return !c.unread && c.differences.isEmpty(); });
}

} // namespace

ChangesDialog::ChangesDialog(QWidget *context, const QString &message, const QList<ChannelChanges> &changes)
    : GeneralDialog(context, message)
{
    setObjectName(QStringLiteral("changesDialog"));
    okButton()->setText(text("diff.load"));
    okButton()->setAccessibleName(okButton()->text());

    if (changesNothing(changes)) {
        auto *nothing = new TN(text("diff.nothing"), 14, QFont::Normal, Theme::nearBlack);
        nothing->setObjectName(QStringLiteral("changesNone"));
        nothing->setWordWrap(true);
        contentLayout()->addWidget(nothing);
        return;
    }

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("changesList"));
    m_list->setAccessibleName(text("diff.listName"));
    m_list->setFont(AppFont::font(13));
    m_list->setMinimumSize(480, 120);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A heading per channel only where the question covers channels by name (a restore).
    const bool headings = std::any_of(changes.cbegin(), changes.cend(), [](const ChannelChanges &c) { return !c.channel.isEmpty(); });
    for (const ChannelChanges &channel : changes) {
        const QString indent = headings ? QStringLiteral("    ") : QString();
        if (headings) {
            auto *heading = new QListWidgetItem(text("diff.channel", channel.channel), m_list);
            QFont bold = m_list->font();
            bold.setBold(true);
            heading->setFont(bold);
        }
        if (channel.unread)
            m_list->addItem(indent + text("diff.unread", channel.channel));
        else if (channel.differences.isEmpty())
            m_list->addItem(indent + text("diff.nothing"));
        for (const ChannelDifference &difference : channel.differences)
            m_list->addItem(indent + difference.line());
    }
    // As tall as its lines, within what the window leaves for it.
    const int rows = std::min(int(m_list->count()), 12);
    m_list->setFixedHeight(std::max(120, rows * (m_list->sizeHintForRow(0) + 2) + 8));
    contentLayout()->addWidget(m_list);
}

QStringList ChangesDialog::lines() const
{
    QStringList out;
    for (int row = 0; m_list && row < m_list->count(); ++row)
        out.append(m_list->item(row)->text().trimmed());
    return out;
}

} // namespace qv
