#pragma once

#include "common/BaseFrame.h"
#include "keys/KeyAssignment.h"

#include <QMap>
#include <QStringList>

class QButtonGroup;
class QLineEdit;
class QLabel;
class QPushButton;

namespace qv {

class InputPage;

// The screen on which the user picks what one device button (or one macro key command)
// sends. Push it on the ScreenStack and await its result:
//   OK      -> a QVariant holding the KeyAssignment: the slot it opened with and the selection
//              ("", "a", "L-Ctrl + a", "L-Shift + R-Alt + a", "Macro.7")
//   Cancel, back control -> an invalid QVariant (nothing changes)
// Enter is OK, Escape is Cancel. Its texts follow a change of language at once.
// The search field (focused when the screen opens, Ctrl+F) dims the keys of the open page that
// do not match and lists the best matches of all pages; Enter in it takes the first one. The
// "Press a key" button (Alt+P) picks the key next pressed on the computer's keyboard. Both keep
// the modifiers already chosen unless the pressed key came with its own.
class KeySelection : public BaseFrame
{
    Q_OBJECT
public:
    // current: the slot being edited and what it sends now (no slot for a macro key command,
    // no assignment for a new one); the selection starts as its assignment.
    // labels: the caller's label list, carried along. params: "keyboard" (layout 0-3) and
    // "keyboardLength" (code space 0/1). model: model id. forMacro: 1 from the macro editor
    // (no combination rows).
    KeySelection(const KeyAssignment &current, const QStringList &labels, const QMap<QString, int> &params,
                 const QString &model, int forMacro, QWidget *parent = nullptr);

    const KeyAssignment &current() const { return m_current; }
    // The calling button's text ("Right : a", " : " for a new macro command).
    QString caption() const { return m_current.text(); }
    const QStringList &labels() const { return m_labels; }
    QString selection() const { return m_selection; }
    // What OK returns: the slot with the selection.
    KeyAssignment picked() const { return {m_current.slot, m_selection}; }
    int page() const { return m_page; }
    QStringList pageTitles() const { return m_pageTitles; }

    void setKey(const QString &label);
    void setPage(int page);
    // The key part of the selection becomes `label`; the chosen modifiers stay.
    void pickKey(const QString &label);
    // The labels the search field's text matches, best first (all pages).
    QStringList searchMatches() const { return m_matches; }
    // Names the device button and channel being edited above the selection ("Button 3 · Channel
    // B"); without it (the macro editor) the line stays hidden.
    void setEditing(const QString &slot, const QString &channel);

    // Typing starts a search at once.
    QWidget *initialFocus() const override;

protected:
    void retranslate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBody();
    QLayout *buildSearchRow(QWidget *body);
    void runSearch();
    void showCaptured(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers, const QString &text);
    void setStatus(const QString &key);

    KeyAssignment m_current;
    QStringList m_labels;
    QMap<QString, int> m_params;
    QString m_model;
    int m_forMacro = 0;

    QString m_selection;
    int m_page = 0;
    QStringList m_pageTitles;

    QString m_editingSlot;
    QString m_editingChannel;
    class TN *m_editing = nullptr;
    QLabel *m_selectionBox = nullptr;
    QList<class ColorButton *> m_actionButtons; // Clear, OK, Cancel
    QButtonGroup *m_pageButtons = nullptr;
    QList<QWidget *> m_pages;

    QLineEdit *m_search = nullptr;
    class KeyCaptureButton *m_capture = nullptr;
    QList<QPushButton *> m_matchButtons;
    QStringList m_matches;
    class TN *m_status = nullptr;
    QString m_statusKey; // the status line's catalogue entry, "" for none
};

} // namespace qv
