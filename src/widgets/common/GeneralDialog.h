#pragma once

#include "common/AlertDialog.h"

class QPushButton;

namespace qv {

// A confirmation: the message, "OK" (answers true) and Cancel (answers false), which has the
// focus when it opens.
class GeneralDialog : public AlertDialog
{
    Q_OBJECT
public:
    GeneralDialog(QWidget *context, const QString &message);

    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    QWidget *initialFocus() const override;

private:
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace qv
