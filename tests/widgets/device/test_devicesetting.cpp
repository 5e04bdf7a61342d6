/*
 * Checks which picture and height DeviceView settles on for a model id and variant, and what
 * DeviceSetting puts inside its frame for the same ids. DeviceView makes its choice when shown, so
 * the picture tests show it and wait for exposure before reading the path, height or pixels. The
 * frame test reads the content without showing the screen. Ids with no entry of their own, such as
 * "bin", are followed through both widgets to their fallbacks.
 */
#include "ScreenGrab.h"
#include "common/BaseFrame.h"
#include "common/TN.h"
#include "device/DeviceSetting.h"
#include "device/DeviceView.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace qv;

class TestDeviceSetting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this first, then runs pictureTable() once per row; the column names and types
    // must match its QFETCH lines.
    void pictureTable_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("assetPath");
        QTest::addColumn<int>("height");
        QTest::newRow("tarn any") << "qv-tarn" << "Unknown" << "asset/tarn/img/tarnKey.png" << 200;
        QTest::newRow("vell any") << "qv-vell" << "flip" << "asset/vell/img/VellKey.jpg" << 240;
        QTest::newRow("kiro std") << "qv-kiro" << "std" << "asset/kiro/img/KeyStd.png" << 240;
        QTest::newRow("kiro flip") << "qv-kiro" << "flip" << "asset/kiro/img/KeyFlip.png" << 240;
        QTest::newRow("kiro unknown") << "qv-kiro" << "Unknown" << "asset/img/no_image.png" << 240;
        QTest::newRow("morv rh") << "qv-morv" << "rh" << "asset/morv/img/KeyRH.png" << 280;
        QTest::newRow("morv lh") << "qv-morv" << "lh" << "asset/morv/img/KeyLH.png" << 280;
        // The height follows the model even when the variant has no picture: this row falls back
        // to no_image.png but keeps Morv's 280, not the default 240.
        QTest::newRow("morv std is no morv variant") << "qv-morv" << "std" << "asset/img/no_image.png" << 280;
        QTest::newRow("ravo std") << "qv-ravo" << "std" << "asset/ravo/img/KeyStd.png" << 250;
        QTest::newRow("ravo flip") << "qv-ravo" << "flip" << "asset/ravo/img/KeyFlip.png" << 250;
        QTest::newRow("ravo unknown") << "qv-ravo" << "Unknown" << "asset/img/no_image.png" << 250;
        QTest::newRow("outside the table") << "bin" << "std" << "asset/img/no_image.png" << 240;
    }
    void pictureTable()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, variant);
        QFETCH(QString, assetPath);
        QFETCH(int, height);

        DeviceView view(modelId, variant);
        // Nothing is chosen before the view is first shown.
        QCOMPARE(view.assetPath(), QStringLiteral("asset/img/no_image.png"));
        QCOMPARE(view.pictureHeight(), 240);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.assetPath(), assetPath);
        QCOMPARE(view.pictureHeight(), height);
        QCOMPARE(view.size(), QSize(300, height));
        // Every picture of the table is a resource of our own.
        QVERIFY2(!QImage(QStringLiteral(":/") + assetPath).isNull(), qPrintable(assetPath));
    }

    void pictureCoversItsBox()
    {
        DeviceView view(QStringLiteral("qv-morv"), QStringLiteral("lh"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        // A grab is sized in device pixels: at a ratio of 2 it is 600x560, and the division brings
        // it back to 300x280.
        QCOMPARE(shot.size() / shot.devicePixelRatio(), QSize(300, 280));
        // Covered, not letter-boxed: the picture reaches all four edges.
        const QImage source(QStringLiteral(":/asset/morv/img/KeyLH.png"));
        QVERIFY(!source.isNull());
        const QImage expected = source.scaled(300, 280, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Expanding keeps the aspect ratio, so one side may overshoot the box and is cropped
        // equally at both ends. A picture scaled to 420x280 gives the offset (60, 0), and box
        // point (2, 140) is compared with (62, 140).
        const QPoint offset((expected.width() - 300) / 2, (expected.height() - 280) / 2);
        for (const QPoint p : {QPoint(150, 2), QPoint(150, 277), QPoint(2, 140), QPoint(297, 140)}) {
            const QColor got = shot.pixelColor(p);
            const QColor want = expected.pixelColor(p + offset);
            // The limit is strict and per channel, leaving room for differences in smoothing: 39
            // apart passes, 40 fails.
            QVERIFY2(qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40
                         && qAbs(got.blue() - want.blue()) < 40,
                     qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
        }
    }

    // The second show must neither fall back to no_image.png nor pick another picture.
    void choiceIsKeptOnceShown()
    {
        DeviceView view(QStringLiteral("qv-kiro"), QStringLiteral("flip"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.hide();
        view.show();
        QCOMPARE(view.assetPath(), QStringLiteral("asset/kiro/img/KeyFlip.png"));
    }

    void frameHoldsTheModelScreen_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("screenName");
        QTest::newRow("tarn") << "qv-tarn" << "QV-TARN" << "TarnView";
        QTest::newRow("vell") << "qv-vell" << "QV-VELL" << "VellView";
        QTest::newRow("kiro") << "qv-kiro" << "QV-KIRO" << "KiroView";
        QTest::newRow("morv") << "qv-morv" << "QV-MORV" << "MorvView";
        QTest::newRow("ravo") << "qv-ravo" << "QV-RAVO" << "RavoView";
        // The empty screen name is the marker that sends the test down its "None" branch.
        QTest::newRow("outside the table") << "bin" << "BIN" << "";
    }
    void frameHoldsTheModelScreen()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, title);
        QFETCH(QString, screenName);
        DeviceSetting screen(modelId, QStringLiteral("std"), QStringLiteral("/dev/cu.usbmodem1"));
        QCOMPARE(screen.title(), title);
        QWidget *content = screen.content();
        QVERIFY(content);
        if (screenName.isEmpty()) {
            // The single text "None".
            const QList<QLabel *> texts = content->findChildren<QLabel *>();
            // findChildren searches the whole subtree, so a size of 1 also rules out labels nested
            // deeper.
            QCOMPARE(texts.size(), 1);
            QCOMPARE(texts.first()->text(), QStringLiteral("None"));
            QVERIFY(!content->findChild<DeviceView *>());
            return;
        }
        // A property that was never set reads as an empty string, so content lacking the name
        // fails here too.
        QCOMPARE(content->property("screenName").toString(), screenName);
        QVERIFY(content->findChild<DeviceView *>());
    }

    // Saves one grab of a model's screen and one of the "None" fallback to be looked at; the only
    // check made here is that the window gets exposed.
    void lookAtTheDeviceScreen()
    {
        for (const QString &modelId : {QStringLiteral("qv-kiro"), QStringLiteral("bin")}) {
            DeviceSetting screen(modelId, QStringLiteral("flip"), QStringLiteral("/dev/cu.usbmodem14101"));
            screen.resize(1200, 720);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            qv::test::saveGrab(&screen, QStringLiteral("devicesetting-") + modelId);
        }
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDeviceSetting)
#include "test_devicesetting.moc"
