#pragma once

#include <QWidget>

namespace qv {

// The stick's position as a dot in a circle: the circle is the stick's whole travel, the cross
// marks the centre (raw reading 512 on both axes), a forward push moves the dot up. The band at
// the top is where the angle adjustment counts a push as forward. Without a reading there is
// no dot.
class StickView : public QWidget
{
    Q_OBJECT
public:
    explicit StickView(QWidget *parent = nullptr);

    // Raw readings; NoAnswer (65535) on either axis clears the dot.
    void setPosition(int x, int y);
    bool hasReading() const { return m_hasReading; }
    // The dot's centre in widget coordinates (the circle's centre without a reading).
    QPointF dotCentre() const;

    QSize sizeHint() const override { return {220, 220}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF circleRect() const;

    bool m_hasReading = false;
    int m_x = 512;
    int m_y = 512;
};

} // namespace qv
