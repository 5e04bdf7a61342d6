#pragma once

#include <QWidget>

namespace qv {

// The busy overlay: while shown it covers its parent (put it on the window's top widget)
// in translucent black, takes all pointer and key input, and shows a spinner above
// "Processing...". While not shown it takes nothing.
class OverlayLoading : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayLoading(QWidget *parent);

    void setLoading(bool loading);
    bool isLoading() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
};

} // namespace qv
