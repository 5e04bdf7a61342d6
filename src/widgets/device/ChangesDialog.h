#pragma once

#include "common/GeneralDialog.h"
#include "settings/ChannelDiff.h"

#include <QList>

class QListWidget;

namespace qv {

// The question before a preset load or a restore: the question, what would change ("slot:
// current → new", "parameter: current → new", under a heading per channel when there are
// several), or a plain sentence when nothing would; Load answers true, Cancel (focused when it
// opens), Escape and a click outside answer no.
class ChangesDialog : public GeneralDialog
{
    Q_OBJECT
public:
    ChangesDialog(QWidget *context, const QString &message, const QList<ChannelChanges> &changes);

    // The lines shown, headings included; empty when nothing would change.
    QStringList lines() const;

private:
    QListWidget *m_list = nullptr;
};

} // namespace qv
