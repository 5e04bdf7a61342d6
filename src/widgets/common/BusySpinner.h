#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace qv {

// A circular progress indicator: an arc that turns while the widget is shown.
class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(QWidget *parent = nullptr, const QColor &color = Qt::white, qreal strokeWidth = 4);

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    QColor m_color;
    qreal m_stroke;
    int m_angle = 0;
};

} // namespace qv
