#pragma once

#include "common/AlertDialog.h"

class QLineEdit;
class QPushButton;

namespace qv {

// A text input: the prompt and a one-line field holding the initial text, all of it selected
// whenever the field takes the focus. Enter or "OK" answer the text, Cancel answers "".
class TextEditingDialog : public AlertDialog
{
    Q_OBJECT
public:
    TextEditingDialog(QWidget *context, const QString &prompt, const QString &initialText);

    QLineEdit *field() const { return m_field; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    QWidget *initialFocus() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace qv
