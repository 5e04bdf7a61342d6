#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QPushButton;

namespace qv {

// A modal dialog drawn inside the window: a dimmed backdrop over the whole window and a
// card in its centre. A click on the backdrop or the Escape key closes it with nothing
// (an invalid QVariant). While it is open nothing under it can be reached.
class AlertDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AlertDialog(QWidget *context);

    // Shows the dialog and resumes with its answer; the dialog deletes itself afterwards.
    // If the window goes away first, the awaiting coroutine is never resumed.
    QCoro::Task<QVariant> run();

    // Closes the dialog with `answer`; only the first call counts.
    void answer(const QVariant &answer);

Q_SIGNALS:
    void answered(const QVariant &answer);

protected:
    // The column of the card above the buttons, and the row of buttons.
    QBoxLayout *contentLayout() const { return m_content; }
    QPushButton *addButton(const QString &text, const QColor &color, const QVariant &answer);
    // Where the focus goes when the dialog opens.
    virtual QWidget *initialFocus() const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QFrame *m_card;
    QBoxLayout *m_content;
    QBoxLayout *m_buttons;
    QPointer<QWidget> m_previousFocus;
    bool m_answered = false;
};

} // namespace qv
