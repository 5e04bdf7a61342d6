#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace qv {

class FocusRing;

// Keyboard use for the whole application, installed once with the window's stack:
// - Enter and Return press the focused button, as Space does (Qt does so only inside a QDialog).
//   A control that takes every key itself for a while (the "Press a key" button while it
//   waits) sets the property `takesKeys` to true, and the keys are left to it.
// - The focused control wears a FocusRing, unless the mouse gave it the focus (a click shows
//   where the pointer is already) or it is a whole screen or a busy overlay that holds the
//   focus only to keep it away from what lies under it. A widget can opt out with the
//   property `noFocusRing`.
class KeyboardAccess : public QObject
{
    Q_OBJECT
public:
    // Idempotent; lives as long as the application.
    static void install();

    // The control that wears the ring now (nullptr when none does).
    static QWidget *ringedWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardAccess(QObject *parent);
    void ringFor(QWidget *widget, Qt::FocusReason reason);

    QPointer<FocusRing> m_ring;
};

} // namespace qv
