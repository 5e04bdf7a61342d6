#pragma once

#include <QLayout>
#include <QList>

namespace qv {

// Lays its widgets left to right at their preferred sizes, top-aligned, and starts a new line
// under them wherever the next one would not fit the width: a row of panels that stacks in a
// narrow window instead of asking for sideways scrolling.
class WrapLayout : public QLayout
{
public:
    explicit WrapLayout(QWidget *parent, int spacing);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (only measures unless `apply`); returns the height used.
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};

} // namespace qv
