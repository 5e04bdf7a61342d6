#pragma once

#include "common/Screen.h"

#include <QPointer>

#include <QAbstractButton>
class QScrollArea;
class QToolButton;

namespace qv {

class TN;

// The frame of a full screen: a title bar with a back control and the title as plain text,
// and a body that scrolls both ways, with a scroll bar wherever the content does not fit.
// An optional floating button floats at the bottom right over the body; an optional footer
// (a screen's message line) stands under the body, outside the scrolling, always in sight.
class BaseFrame : public Screen
{
    Q_OBJECT
public:
    explicit BaseFrame(QWidget *parent = nullptr);
    BaseFrame(const QString &title, QWidget *content, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

    // The frame takes ownership; a previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const;

    // The frame takes ownership; nullptr removes the floating button.
    void setFloatingButton(QAbstractButton *button);
    QAbstractButton *floatingButton() const { return m_floating; }

    // The frame takes ownership; a previous footer is deleted, nullptr removes it.
    void setFooter(QWidget *footer);
    QWidget *footer() const { return m_footer; }

    // The back control finishes the screen with nothing; the home screen hides it.
    void setBackVisible(bool visible);

    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Escape is the back control (when the frame shows one).
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nameBackButton();
    void placeFloatingButton();

    TN *m_title = nullptr;
    QToolButton *m_back = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QAbstractButton> m_floating;
    QWidget *m_footerBar = nullptr;
    QPointer<QWidget> m_footer;
};

} // namespace qv
