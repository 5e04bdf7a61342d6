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
    QString m_modelId;
    QString m_variant;
    Picture m_picture;
    QPixmap m_pixmap;
    bool m_chosen = false;
};

} // namespace qv
