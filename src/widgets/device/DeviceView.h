#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace qv {

// The picture of a device, chosen by model id and build variant: always 300 wide, at the
// model's height, scaled to cover its box and cropped where the proportions differ.
class DeviceView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int pictureWidth = 300;

    struct Picture
    {
        QString assetPath; // "asset/..." as the resources name it (":/" + assetPath)
        int height = 240;
    };
    // The table: the model's picture for the variant, or "asset/img/no_image.png" at the
    // model's height (240 for a model outside the table).
    static Picture pictureFor(const QString &modelId, const QString &variant);

    DeviceView(const QString &modelId, const QString &variant, QWidget *parent = nullptr);

    // "asset/img/no_image.png" at 240 until first shown; then the table's choice, kept for
    // the view's life.
    QString assetPath() const { return m_picture.assetPath; }
    int pictureHeight() const { return m_picture.height; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QPixmap coverPicture(const QPixmap &source, const QSize &pixels, qreal ratio);

    QString m_modelId;
    QString m_variant;
    Picture m_picture;
    QPixmap m_pixmap;
    // The picture as drawn, scaled once for the box: the screen repaints it under every step of
    // the busy overlay, and a smooth scaling at each paint costs milliseconds and sends Qt's
    // painting threads to work while the window waits for them.
    QPixmap m_shown;
    bool m_chosen = false;
};

} // namespace qv
