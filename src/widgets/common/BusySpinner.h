#pragma once

#include <QColor>
#include <QPixmap>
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
    // The ring and the arc, drawn once for the widget's size: each turn then only places the arc.
    // Stroking them at every frame (sixty a second while the overlay shows) cost about a
    // millisecond each, and made the window wait for Qt's painting threads.
    void renderParts();

    QTimer m_timer;
    QPixmap m_ring;
    QPixmap m_arc;
    QColor m_color;
    qreal m_stroke;
    int m_angle = 0;
};

} // namespace qv
