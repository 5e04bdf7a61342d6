// Every picture the screens name by resource path must be compiled in and decode, and comes out
// sharp and whole on a high-DPI screen: the test runs at QT_SCALE_FACTOR 2 (see main).
#include "common/Picture.h"
#include "home/DeviceCheck.h"
#include "home/QvLogo.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

namespace {

// The box around every pixel that is not fully transparent.
QRect drawnBox(const QImage &image)
{
    QRect box;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("minimum");
        const QSize icon(100, 100);
        QTest::newRow("no image") << QStringLiteral(":/asset/img/no_image.png") << QSize(100, 100);
        QTest::newRow("stick view") << QStringLiteral(":/asset/img/stick-view.png") << QSize(133, 83);
        QTest::newRow("logo") << QStringLiteral(":/asset/img/icon/qv-device.png") << QSize(180, 30);
        QTest::newRow("window icon") << QStringLiteral(":/asset/img/app-icon.png") << QSize(64, 64);
        QTest::newRow("refresh") << QStringLiteral(":/asset/img/refresh.png") << QSize(24, 24);
        for (const char *model : {"qv-tarn", "qv-vell", "qv-kiro", "qv-morv", "qv-ravo"})
            QTest::newRow(model) << QStringLiteral(":/asset/img/icon/%1.png").arg(QLatin1String(model)) << icon;
        for (const char *link : {"home", "hammer", "youtube", "twitter"})
            QTest::newRow(link) << QStringLiteral(":/asset/img/link/%1.png").arg(QLatin1String(link)) << QSize(24, 24);
        // Device pictures are shown 300 wide at the model's height, cover-fit.
        QTest::newRow("tarn") << QStringLiteral(":/asset/tarn/img/tarnKey.png") << QSize(300, 200);
        QTest::newRow("vell") << QStringLiteral(":/asset/vell/img/VellKey.jpg") << QSize(300, 240);
        QTest::newRow("kiro std") << QStringLiteral(":/asset/kiro/img/KeyStd.png") << QSize(300, 240);
        QTest::newRow("kiro flip") << QStringLiteral(":/asset/kiro/img/KeyFlip.png") << QSize(300, 240);
        QTest::newRow("morv rh") << QStringLiteral(":/asset/morv/img/KeyRH.png") << QSize(300, 280);
        QTest::newRow("morv lh") << QStringLiteral(":/asset/morv/img/KeyLH.png") << QSize(300, 280);
        QTest::newRow("ravo std") << QStringLiteral(":/asset/ravo/img/KeyStd.png") << QSize(300, 250);
        QTest::newRow("ravo flip") << QStringLiteral(":/asset/ravo/img/KeyFlip.png") << QSize(300, 250);
    }

    void loads()
    {
        QFETCH(QString, path);
        QFETCH(QSize, minimum);
        const QPixmap pixmap(path);
        QVERIFY2(!pixmap.isNull(), qPrintable(path));
        // At least the shown size, so nothing is blown up, and in the shown proportions
        // so a cover-fit box crops nothing that matters.
        QVERIFY2(pixmap.width() >= minimum.width() && pixmap.height() >= minimum.height(), qPrintable(path));
        QCOMPARE(qRound(1000.0 * pixmap.height() / pixmap.width()),
                 qRound(1000.0 * minimum.height() / minimum.width()));
    }

    void mirroredVariantsDiffer_data()
    {
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("mirrored");
        QTest::newRow("kiro") << QStringLiteral(":/asset/kiro/img/KeyStd.png") << QStringLiteral(":/asset/kiro/img/KeyFlip.png");
        QTest::newRow("morv") << QStringLiteral(":/asset/morv/img/KeyRH.png") << QStringLiteral(":/asset/morv/img/KeyLH.png");
        QTest::newRow("ravo") << QStringLiteral(":/asset/ravo/img/KeyStd.png") << QStringLiteral(":/asset/ravo/img/KeyFlip.png");
    }

    // A copy-paste slip that serves the same picture for both builds would go unnoticed otherwise.
    void mirroredVariantsDiffer()
    {
        QFETCH(QString, normal);
        QFETCH(QString, mirrored);
        QVERIFY(QImage(normal) != QImage(mirrored));
    }

    void fittedAtScale_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            const QString at = QStringLiteral(" at %1").arg(ratio);
            QTest::newRow(qPrintable(QStringLiteral("logo") + at))
                << QStringLiteral(":/asset/img/icon/qv-device.png") << QSize(180, 30) << ratio;
            QTest::newRow(qPrintable(QStringLiteral("card icon") + at))
                << QStringLiteral(":/asset/img/icon/qv-kiro.png") << QSize(100, 100) << ratio;
            QTest::newRow(qPrintable(QStringLiteral("wide in a square") + at))
                << QStringLiteral(":/asset/img/stick-view.png") << QSize(100, 100) << ratio;
        }
    }

    // As many pixels as the screen has there, marked so that they cover the box and no more.
    void fittedAtScale()
    {
        QFETCH(QString, path);
        QFETCH(QSize, box);
        QFETCH(qreal, ratio);
        const QPixmap shown = qv::Picture::fitted(path, box, ratio);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.devicePixelRatio(), ratio);
        const QSizeF logical = shown.deviceIndependentSize();
        QVERIFY2(logical.width() <= box.width() + 0.5 && logical.height() <= box.height() + 0.5, qPrintable(path));
        QVERIFY2(qAbs(logical.width() - box.width()) < 1 || qAbs(logical.height() - box.height()) < 1, qPrintable(path));
    }

    // An icon painted on a surface of twice the pixels fills its whole box, as the picture does.
    void iconWholeAtScale()
    {
        const QString path = QStringLiteral(":/asset/img/refresh.png");
        const QIcon icon = qv::Picture::icon(path);
        QVERIFY(!icon.isNull());
        QImage surface(52, 52, QImage::Format_ARGB32_Premultiplied);
        surface.setDevicePixelRatio(2);
        surface.fill(Qt::transparent);
        {
            QPainter p(&surface);
            icon.paint(&p, QRect(0, 0, 26, 26));
        }
        QImage expected(52, 52, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(0, 0, 52, 52), QImage(path));
        }
        const QRect drawn = drawnBox(surface);
        const QRect wanted = drawnBox(expected);
        QVERIFY(!wanted.isEmpty());
        for (int side : {drawn.left() - wanted.left(), drawn.top() - wanted.top(), drawn.right() - wanted.right(),
                         drawn.bottom() - wanted.bottom()})
            QVERIFY2(qAbs(side) <= 2, qPrintable(QStringLiteral("drawn %1,%2 %3x%4")
                                                     .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
        QVERIFY(qv::Picture::icon(QStringLiteral(":/asset/img/none.png")).isNull());
    }

    // The home screen's logo and a card's picture on the scaled screen: twice the pixels, whole.
    void homePicturesAtScale()
    {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        qv::QvLogo logo;
        const QImage grabbed = logo.grab().toImage();
        QCOMPARE(grabbed.size(), QSize(360, 60));
        const QRect drawn = drawnBox(grabbed);
        // The logo fills its box across; cut to its top left it would end at the middle.
        QVERIFY2(drawn.left() <= 4 && drawn.right() >= 355, qPrintable(QString::number(drawn.right())));

        qv::DeviceCheck card(QStringLiteral("/nonexistent/port"));
        QSignalSpy finished(&card, &qv::DeviceCheck::loadingFinished);
        card.show();
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        auto *icon = card.findChild<QLabel *>(QStringLiteral("deviceIcon"));
        const QPixmap shown = icon->pixmap();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        QVERIFY(shown.width() > 100);
        const QSizeF logical = shown.deviceIndependentSize();
        QVERIFY(logical.width() <= icon->width() && logical.height() <= icon->height());
    }
};

int main(int argc, char *argv[])
{
    // As on a high-DPI screen; set before the application reads it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestAssets test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_assets.moc"
