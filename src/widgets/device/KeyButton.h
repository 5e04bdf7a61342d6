#pragma once

#include "catalog/ScreenLayout.h"
#include "keys/KeyAssignment.h"

#include <QColor>
#include <QPushButton>
#include <QString>

namespace qv {

// The button of one device key: the slot name in bold, then what the key sends, elided when
// long (the full text is the tooltip). Enter, Return and Space press it. It keeps its height and
// takes its given width where the window has room; where it has not, the layout may narrow it
// down to MinimumWidth, and the text is elided the more.
class KeyButton : public QPushButton
{
    Q_OBJECT
public:
    KeyButton(const QString &slotName, const QColor &color, QSize size, QWidget *parent = nullptr);

    static constexpr int MinimumWidth = 92;
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return {qMin(MinimumWidth, m_size.width()), m_size.height()}; }

    // The fill of each colour name of the layouts, dark enough for white text.
    static QColor fill(KeyColor color);

    QString slotName() const { return m_key.slot; }
    // What the key sends; only the assignment of `key` is taken (its slot is this button's).
    void setKey(const KeyAssignment &key);
    const KeyAssignment &key() const { return m_key; }
    // What the key sends ("" for nothing).
    QString assignment() const { return m_key.assignment; }
    // The colour of "differs from the preset": noticeable, but no fault.
    static QColor modifiedColor() { return QColor(0xC2, 0x6A, 0x00); }
    // The key differs from the preset the channel came from: a dot in its corner.
    void setModified(bool modified);
    bool isModified() const { return m_modified; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    KeyAssignment m_key;
    QColor m_color;
    QSize m_size;
    bool m_modified = false;
    void describe();
};

} // namespace qv
