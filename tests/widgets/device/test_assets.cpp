// Every picture the screens name by resource path must be compiled in and decode.
#include <QImage>
#include <QPixmap>
#include <QTest>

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
};

QTEST_MAIN(TestAssets)
#include "test_assets.moc"
