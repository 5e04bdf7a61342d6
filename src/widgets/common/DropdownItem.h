#pragma once

#include <QFrame>
#include <QStringList>

#include <functional>

namespace qv {

class ChevronComboBox;

// A drop-down selector that reports every pick to its handler, also a re-pick of the entry
// already selected. The shown value follows what the owner passes (setSelected), not the pick.
// A pick is a choice committed in the open list (click, or Enter); the wheel over the closed
// selector scrolls the page, and arrow keys or letters on it open the list. A fixed choice
// ("Game", "Below") shows in the current language (choiceLabel); the entry stays what is
// selected and reported.
class DropdownItem : public QFrame
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &key, const QString &entry)>;

    DropdownItem(Handler handler, const QString &key, const QStringList &entries,
                 const QString &selected, bool underlined = false, QWidget *parent = nullptr);

    void setEntries(const QStringList &entries, const QString &selected);
    void setSelected(const QString &selected);
    QString selected() const;
    QString key() const { return m_key; }
    QString lastPicked() const { return m_lastPicked; }
    ChevronComboBox *comboBox() const { return m_combo; }
    // What the selector sets ("Mode"), in the current language: a screen reader hears
    // "Mode: Game". The owner sets it again after a change of language.
    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }

Q_SIGNALS:
    void picked(const QString &key, const QString &entry);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onActivated(int index);
    void nameForScreenReader();

    Handler m_handler;
    QString m_key;
    QString m_selected;
    QString m_lastPicked;
    QString m_caption;
    bool m_underlined;
    ChevronComboBox *m_combo;
};

} // namespace qv
