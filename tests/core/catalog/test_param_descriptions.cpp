// The parameters of each model as data: what a control's value becomes on the wire and in
// params, which values are refused, and which controls a channel shows.
#include "catalog/ModelCatalog.h"

#include <QTest>

using namespace qv;

namespace {

// Returns a reference so the tests can use the description without checking it. A key the model
// lacks ends the whole program through qFatal, naming both model and key. The model id has to be
// one the catalog knows, because the result of find() is used directly.
const ParamDescription &parameter(const QString &modelId, const QString &key)
{
    const ParamDescription *p = ModelCatalog::find(modelId)->parameter(key);
    if (!p)
        qFatal("%s has no %s", qPrintable(modelId), qPrintable(key));
    return *p;
}

} // namespace

class TestParamDescriptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // written -1: the value is refused.
    void encode_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // The two numbers can differ: written is the wire form and stored the one kept in params.
        // On a refused row stored is just a filler 0, since encode() returns before comparing it.
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("stored");
        QTest::newRow("mode Pad") << "qv-kiro" << "mode" << QVariant("Pad") << 3 << 3;
        // Entry names are matched with their case: "Pad" encodes to 3, "pad" is refused.
        QTest::newRow("mode, entry in another case") << "qv-kiro" << "mode" << QVariant("pad") << -1 << 0;
        QTest::newRow("sensitivity Normal") << "qv-tarn" << "senseFwd" << QVariant("Normal") << 4 << 4;
        // The speed on screen is one above the number sent, so "24" gives 23.
        QTest::newRow("wheel speed 24 is 23") << "qv-vell" << "wheelVel" << QVariant("24") << 23 << 23;
        QTest::newRow("wheel speed 25") << "qv-vell" << "wheelVel" << QVariant("25") << -1 << 0;
        // A channel's own colour is written as 255 and the other one as 0, while stored names the
        // colour itself, 0 for Blue and 1 for Green. So Blue on kiro A gives 255 and 0, and Green
        // on morv B gives 255 and 1.
        QTest::newRow("kiro A own colour Blue") << "qv-kiro" << "ledA" << QVariant("Blue") << 255 << 0;
        QTest::newRow("kiro A Green") << "qv-kiro" << "ledA" << QVariant("Green") << 0 << 1;
        QTest::newRow("morv B own colour Green") << "qv-morv" << "ledB" << QVariant("Green") << 255 << 1;
        QTest::newRow("morv B Blue") << "qv-morv" << "ledB" << QVariant("Blue") << 0 << 0;
        // The wire value for off depends on the model: 255 on kiro, 0 on ravo. A bool and the
        // texts "on" and "off" are both understood; other text such as "maybe" is refused.
        QTest::newRow("kiro rotation off is 255") << "qv-kiro" << "rotation" << QVariant(false) << 255 << 255;
        QTest::newRow("kiro rotation on (text)") << "qv-kiro" << "rotation" << QVariant("on") << 1 << 1;
        QTest::newRow("ravo rotation off is 0") << "qv-ravo" << "rotation" << QVariant("off") << 0 << 0;
        QTest::newRow("rotation maybe") << "qv-ravo" << "rotation" << QVariant("maybe") << -1 << 0;
        QTest::newRow("mouse 72.5 rounds up") << "qv-morv" << "mouseVel" << QVariant(72.5) << 73 << 73;
        QTest::newRow("mouse 100 (text)") << "qv-tarn" << "mouseVel" << QVariant("100") << 100 << 100;
        // Refused although it would round to 100, whereas 72.5 above is inside the range and
        // becomes 73.
        QTest::newRow("mouse 100.4 out of range") << "qv-tarn" << "mouseVel" << QVariant(100.4) << -1 << 0;
        QTest::newRow("mouse -1") << "qv-tarn" << "mouseVel" << QVariant("-1") << -1 << 0;
        QTest::newRow("mouse word") << "qv-tarn" << "mouseVel" << QVariant("fast") << -1 << 0;
        // A double is fine when it is within the limit; 127 is the highest level accepted and 128
        // is refused.
        QTest::newRow("ravo blue 127") << "qv-ravo" << "ledB" << QVariant(127.0) << 127 << 127;
        QTest::newRow("ravo red 128") << "qv-ravo" << "ledR" << QVariant(128) << -1 << 0;
        QTest::newRow("release time 0") << "qv-ravo" << "releaseWait" << QVariant("0") << 0 << 0;
        // Unlike the mouse speed, the release time is not rounded: a fraction is refused.
        QTest::newRow("release time 1.5") << "qv-ravo" << "releaseWait" << QVariant("1.5") << -1 << 0;
        QTest::newRow("release time 101") << "qv-ravo" << "releaseWait" << QVariant("101") << -1 << 0;
        QTest::newRow("layout azerty") << "qv-ravo" << "keyboard" << QVariant("azerty") << 2 << 2;
    }
    // Encodes the row's value, compares both halves of the result, then goes back from the stored
    // number to the control's value and encodes that again.
    void encode()
    {
        QFETCH(QString, model);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, written);
        QFETCH(int, stored);
        const ParamDescription &p = parameter(model, key);
        const std::optional<ParamValue> encoded = p.encode(value);
        // Checked before the optional is used, so a row that is wrongly refused fails here and is
        // not dereferenced below.
        QCOMPARE(encoded.has_value(), written >= 0);
        if (!encoded)
            return;
        QCOMPARE(encoded->written, written);
        QCOMPARE(encoded->stored, stored);
        // What the control then shows goes the same way again.
        const std::optional<QVariant> shown = p.controlValue(stored);
        QVERIFY(shown.has_value());
        // The round trip has to end at the same wire value. For kiro's ledA, stored 0 is shown as
        // Blue, and encoding Blue must give 255 again.
        QCOMPARE(p.encode(*shown)->written, written);
    }

    // The values a preset may bring: a control that cannot show a value must not write it.
    void acceptsStored()
    {
        QVERIFY(parameter("qv-kiro", "mode").acceptsStored(3));
        // Pad, at 3, is the last mode, so 4 has no entry to show.
        QVERIFY(!parameter("qv-kiro", "mode").acceptsStored(4));
        QVERIFY(!parameter("qv-kiro", "senseFwd").acceptsStored(-1));
        QVERIFY(!parameter("qv-kiro", "mouseVel").acceptsStored(101));
        QVERIFY(!parameter("qv-ravo", "ledG").acceptsStored(128));
        // Tarn's rotation holds 0 until a preset sets it: shown (and written) as off.
        QCOMPARE(parameter("qv-tarn", "rotation").controlValue(0), std::optional<QVariant>(false));
        // The trip is not symmetrical here: a stored 0 is shown as off, but off is written as 255.
        QCOMPARE(parameter("qv-tarn", "rotation").encode(false)->written, 255);
    }

    // The keys are listed in the order the controls appear. Channels count from 0, so "ravo 10" is
    // channel 9 and "morv B" is channel 1.
    void shownControls_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("keys");
        // The parameter itself exists for tarn, as acceptsStored() uses it; it is only left out of
        // the shown controls.
        QTest::newRow("tarn: no rotation control")
            << "qv-tarn" << 0
            << QStringList{"channel", "mode", "senseFwd", "senseLeft", "senseBwd", "senseRight", "stickMode",
                           "mouseVel", "wheelVel", "keyboard"};
        QTest::newRow("vell: no channel choice") << "qv-vell" << 0 << QStringList{"wheelVel", "keyboard"};
        QTest::newRow("kiro A: colour of A")
            << "qv-kiro" << 0
            << QStringList{"channel", "mode", "senseFwd", "senseLeft", "senseBwd", "senseRight", "stickMode",
                           "rotation", "mouseVel", "wheelVel", "led", "ledA", "keyboard"};
        QTest::newRow("morv B: colour of B")
            << "qv-morv" << 1 << QStringList{"channel", "mouseVel", "wheelVel", "led", "ledB", "keyboard"};
        QTest::newRow("ravo 10")
            << "qv-ravo" << 9
            << QStringList{"channel", "mode", "senseFwd", "senseLeft", "senseBwd", "senseRight", "stickMode",
                           "rotation", "mouseVel", "wheelVel", "ledR", "ledG", "ledB", "keyboard", "releaseWait"};
    }
    void shownControls()
    {
        QFETCH(QString, model);
        QFETCH(int, channel);
        QFETCH(QStringList, keys);
        const ModelDescription *description = ModelCatalog::find(model);
        QStringList shown;
        for (const ParamDescription *p : description->parametersShownOn(channel)) {
            shown << p->key;
            QVERIFY2(description->hasParam(p->key), qPrintable(p->key));
            QVERIFY2(p->labelKey.startsWith("main2."), qPrintable(p->key));
            // Labels for the entries are optional, but when present there must be one for each
            // choice, or labels and choices would not line up.
            QVERIFY(p->entryLabelKeys.isEmpty() || p->entryLabelKeys.size() == p->choices.size());
            // Every control but the channel's own writes a cell of the memory map.
            if (!p->selectsChannel)
                QVERIFY2(description->memoryMap().paramCell(channel, p->key).has_value(), qPrintable(p->key));
        }
        // An ordered comparison: a control in the wrong place fails just as a missing or extra one
        // does.
        QCOMPARE(shown, keys);
    }
};

// The tests need no window system, so they run on a QCoreApplication. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestParamDescriptions)
#include "test_param_descriptions.moc"
