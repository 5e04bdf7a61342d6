#pragma once

#include <QFrame>

namespace qv {

// One framed strip of a settings screen: white, a thin border, rounded corners.
class PanelFrame : public QFrame
{
    Q_OBJECT
public:
    explicit PanelFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qv
