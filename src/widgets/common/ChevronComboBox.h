#pragma once

#include <QComboBox>

namespace qv {

// A borderless drop-down that shows its current text followed by a downward chevron.
class ChevronComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ChevronComboBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qv
