#include "device/BackupPicker.h"

#include "common/AppFont.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace qv {

BackupPicker::BackupPicker(QWidget *context, const QList<BackupStore::Entry> &backups)
    : AlertDialog(context)
    , m_backups(backups)
{
    setObjectName(QStringLiteral("backupPicker"));
    auto *heading = new TN(Translations::text(QStringLiteral("backup.pickTitle")), 16, QFont::Medium, Theme::nearBlack);
    heading->setWordWrap(true);
    contentLayout()->addWidget(heading);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setAccessibleName(heading->text());
    m_list->setFont(AppFont::font(14));
    m_list->setMinimumSize(440, 200);
    for (const BackupStore::Entry &entry : backups)
        m_list->addItem(describe(entry));
    m_list->setCurrentRow(0);
    contentLayout()->addWidget(m_list);

    m_other = addButton(Translations::text(QStringLiteral("backup.otherFolder")), Theme::cancelGrey, OtherFolder);
    m_other->setObjectName(QStringLiteral("otherFolderButton"));
    m_other->setFixedWidth(170);
    QPushButton *cancel = addButton(Translations::text(QStringLiteral("cancel")), Theme::cancelGrey, false);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_restore = addButton(Translations::text(QStringLiteral("backup.restore")), Theme::okGreen, QVariant());
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    m_restore->setFixedWidth(170);
    // The chosen row decides the answer, not a fixed one; a double click chooses at once.
    m_restore->disconnect(this);
    const auto choose = [this] {
        const int row = m_list->currentRow();
        if (row >= 0 && row < m_backups.size())
            answer(m_backups.at(row).folder);
    };
    connect(m_restore, &QPushButton::clicked, this, choose);
    connect(m_list, &QListWidget::itemActivated, this, choose);
}

QString BackupPicker::describe(const BackupStore::Entry &entry)
{
    const QString when = entry.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return when + QStringLiteral(" · ") + Translations::text(QStringLiteral("backup.channelCount"), qint64(entry.channels));
}

QWidget *BackupPicker::initialFocus() const
{
    return m_list;
}

} // namespace qv
