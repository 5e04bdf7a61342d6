#pragma once

#include <QAbstractButton>

#include <functional>

namespace qv {

// A key on the key selection pages, drawn as a key cap of a physical keyboard: a face over a
// darker lower edge, pressed down while held, and filled blue while it is the key (or the
// modifier) of the current selection.
class KeyCap : public QAbstractButton
{
    Q_OBJECT
public:
    // The colour families of the keys; each page picks one per group of keys.
    enum class Tone { Character, Named, Modifier, Mouse, Volume, Device, Macro, Combination };

    using Handler = std::function<void(const QString &)>;

    KeyCap(Tone tone, int width, int height, Handler handler, QWidget *parent = nullptr);

    // The text a press hands to the handler.
    virtual QString sends() const = 0;
    // Whether this key is part of `selection` (an assignment text).
    virtual bool matches(const QString &selection) const;

    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    // Drawn faint while a search is typed that this key does not match; it still works.
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    Tone tone() const { return m_tone; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Arrows move among the keys of this page; Tab leaves the page at once instead of visiting
    // every key on the way.
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Tone m_tone;
    QSize m_size;
    bool m_current = false;
    bool m_hover = false;
    bool m_dimmed = false;
};

} // namespace qv
