#include "device/HistoryPicker.h"

#include "common/AppFont.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace qv {

namespace {
constexpr int ListWidth = 560;
}

HistoryPicker::HistoryPicker(QWidget *context, const QList<SnapshotStore::Snapshot> &snapshots)
    : AlertDialog(context)
    , m_snapshots(snapshots)
{
    setObjectName(QStringLiteral("historyPicker"));
    const QString title = Translations::text(snapshots.isEmpty() ? QStringLiteral("history.empty") : QStringLiteral("history.pickTitle"));
    auto *heading = new TN(title, 16, QFont::Medium, Theme::nearBlack);
    heading->setObjectName(QStringLiteral("historyHeading"));
    heading->setWordWrap(true);
    // The card takes the heading's one-line height unless told the wrapped one.
    heading->setFixedWidth(ListWidth);
    heading->setMinimumHeight(heading->heightForWidth(ListWidth));
    contentLayout()->addWidget(heading);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setAccessibleName(Translations::text(QStringLiteral("history.menu")));
    m_list->setAccessibleDescription(title);
    m_list->setFont(AppFont::font(14));
    m_list->setMinimumSize(ListWidth, 240);
    for (const SnapshotStore::Snapshot &snapshot : snapshots)
        m_list->addItem(describe(snapshot));
    m_list->setCurrentRow(0);
    m_list->setVisible(!snapshots.isEmpty());
    contentLayout()->addWidget(m_list);

    m_cancel = addButton(Translations::text(QStringLiteral("cancel")), Theme::cancelGrey, false);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_restore = addButton(Translations::text(QStringLiteral("history.restoreButton")), Theme::okGreen, QVariant());
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    m_restore->setFixedWidth(170);
    m_restore->setEnabled(!snapshots.isEmpty());
    // The chosen row decides the answer, not a fixed one; a double click chooses at once.
    m_restore->disconnect(this);
    const auto choose = [this] {
        const int row = m_list->currentRow();
        if (row >= 0 && row < m_snapshots.size())
            answer(m_snapshots.at(row).folder);
    };
    connect(m_restore, &QPushButton::clicked, this, choose);
    connect(m_list, &QListWidget::itemActivated, this, choose);
}

QString HistoryPicker::describe(const SnapshotStore::Snapshot &snapshot)
{
    const QString when = snapshot.date.toLocalTime().toString(Translations::text(QStringLiteral("history.dateFormat")));
    return QStringList{when, Translations::text(SnapshotStore::actionTextKey(snapshot.action)),
                       Translations::text(QStringLiteral("history.channels"), snapshot.channels.join(QStringLiteral(", ")))}
        .join(QStringLiteral(" · "));
}

QWidget *HistoryPicker::initialFocus() const
{
    return m_snapshots.isEmpty() ? static_cast<QWidget *>(m_cancel) : m_list;
}

} // namespace qv
