// The differences between two configurations of a channel, as the question before a load and
// qvtool diff show them.
#include "catalog/ModelCatalog.h"
#include "i18n/Translations.h"
#include "keys/KeyCatalog.h"
#include "settings/ChannelDiff.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetFile.h"

#include <QTest>

using namespace qv;

using Keys = QMap<QString, QString>;
using Params = QMap<QString, int>;

namespace {

const ModelDescription &kiro()
{
    return *ModelCatalog::find(QStringLiteral("qv-kiro"));
}

// A Kiro preset: every slot empty but those given, every parameter 0 but those given.
QString kiroPresetText(const QMap<QString, QString> &keys, const QMap<QString, int> &params)
{
    QList<QPair<QString, QString>> keyLines;
    for (const QString &slot : kiro().functions)
        keyLines.append({slot, keys.value(slot)});
    QList<QPair<QString, int>> paramLines;
    for (const QString &key : kiro().presetOrder)
        paramLines.append({key, params.value(key)});
    return PresetFile::compose(kiro().id, keyLines, paramLines);
}

// Channel A of a Kiro as a read would give it, in layout `layout`: the preset's content, the
// device-wide values, and what a read holds beside (the firmware version).
ChannelConfig kiroRead(const QMap<QString, QString> &keys, QMap<QString, int> params, int layout = 1)
{
    QMap<QString, QString> keyTexts;
    for (const QString &slot : kiro().functions)
        keyTexts.insert(slot, slot + QStringLiteral(" : ") + keys.value(slot));
    for (const QString &key : kiro().presetOrder)
        params.insert(key, params.value(key));
    params.insert(QStringLiteral("keyboard"), layout);
    params.insert(QStringLiteral("version"), 31);
    params.insert(QStringLiteral("channel"), 0);
    return ChannelConfig::fromRead(kiro(), QStringLiteral("A"), keyTexts, params, layout);
}

ChannelConfig kiroPreset(const QMap<QString, QString> &keys, const QMap<QString, int> &params)
{
    return ChannelConfig::fromPreset(kiro(), PresetFile::parse(kiroPresetText(keys, params)));
}

// A one-byte code whose label differs between two layouts, with its two labels.
struct TwoNames
{
    QString first, second;
};
TwoNames keyWithTwoNames(int firstLayout, int secondLayout)
{
    for (int code : KeyCatalog::codes(0)) {
        const QString a = KeyCatalog::codeToLabel(code, firstLayout, 0).value_or(QString());
        const QString b = KeyCatalog::codeToLabel(code, secondLayout, 0).value_or(QString());
        if (!a.isEmpty() && !b.isEmpty() && a != b && !a.contains(QLatin1String(" + ")) && !b.contains(QLatin1String(" + ")))
            return {a, b};
    }
    return {};
}

QStringList lines(const QList<ChannelDifference> &differences)
{
    QStringList out;
    for (const ChannelDifference &difference : differences)
        out.append(difference.line());
    return out;
}

} // namespace

class TestChannelDiff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Translations::instance().setLocale(AppLocale::en); }

    // A read against the preset that is to be loaded on it.
    void readAgainstPreset_data()
    {
        QTest::addColumn<Keys>("deviceKeys");
        QTest::addColumn<Params>("deviceParams");
        QTest::addColumn<Keys>("presetKeys");
        QTest::addColumn<Params>("presetParams");
        QTest::addColumn<QStringList>("expected");

        const Keys keys{{"2", "x"}, {"Right", "L-Shift + a"}};
        const Params params{{"mode", 1}, {"mouseVel", 50}};
        QTest::newRow("equal") << keys << params << keys << params << QStringList();
        // Slots in the model's order whatever the map's, then the parameters in the screen's.
        QTest::newRow("keys differ")
            << keys << params << Keys{{"1", "b"}, {"Right", "a"}} << params
            << QStringList{"1: (no key) \u2192 b", "2: x \u2192 (no key)", "Right: L-Shift + a \u2192 a"};
        QTest::newRow("params differ")
            << keys << params << keys << Params{{"mode", 2}, {"mouseVel", 50}, {"senseLeft", 3}, {"wheelVel", 1}}
            << QStringList{"Mode: Work \u2192 Mouse", "Sensitivity Left: High4 \u2192 High1",
                           "Scroll Speed when wheel emulation: 1 \u2192 2"};
        // An erased cell reads 255: a key without a label, a value none of its control's.
        QTest::newRow("not set against set")
            << Keys{} << Params{{"mode", 255}, {"stickMode", 255}, {"mouseVel", 50}} << Keys{{"3", "c"}}
            << Params{{"mode", 0}, {"stickMode", 255}, {"mouseVel", 50}}
            << QStringList{"3: (no key) \u2192 c", "Mode: not set \u2192 Game"};
    }
    void readAgainstPreset()
    {
        QFETCH(Keys, deviceKeys);
        QFETCH(Params, deviceParams);
        QFETCH(Keys, presetKeys);
        QFETCH(Params, presetParams);
        QFETCH(QStringList, expected);
        QCOMPARE(lines(channelDifferences(kiroRead(deviceKeys, deviceParams), kiroPreset(presetKeys, presetParams))), expected);
    }

    // The texts follow the user's language; the values for scripts stay numbers.
    void japaneseTexts()
    {
        Translations::instance().setLocale(AppLocale::ja);
        const QList<ChannelDifference> differences =
            channelDifferences(kiroRead({{"4", "d"}}, {{"mode", 0}}), kiroPreset({}, {{"mode", 3}}));
        QCOMPARE(lines(differences), (QStringList{"4: d \u2192 （割り当てなし）",
                                                  Translations::text("main2.mode") + ": " + Translations::text("main2.game")
                                                      + " \u2192 " + Translations::text("main2.pad")}));
        QCOMPARE(differences.last().currentValue, 0);
        QCOMPARE(differences.last().nextValue, 3);
        QCOMPARE(differences.last().kind, ChannelDifference::Kind::Parameter);
        QCOMPARE(differences.last().key, QStringLiteral("mode"));
    }

    // A key is compared by its code, each side in its own layout: a backup in US QWERTY names a
    // key otherwise than the device in JIS, and is no difference; the layout itself is one. A
    // preset's labels are the device's layout's, as a load writes them.
    void layouts()
    {
        const TwoNames names = keyWithTwoNames(0, 1);
        QVERIFY(!names.first.isEmpty());
        BackupContents backup;
        backup.manifest.modelId = kiro().id;
        backup.manifest.keyboard = 0;
        backup.manifest.channels = QStringList{"A", "B"};
        backup.manifest.deviceValues = {{"led", 1}, {"ledA", 0}, {"ledB", 1}};
        backup.presetTexts = QStringList{kiroPresetText({{"5", names.first}}, {{"mode", 1}}),
                                         kiroPresetText({}, {})};
        const ChannelConfig device = kiroRead({{"5", names.second}}, {{"mode", 1}, {"led", 1}, {"ledA", 1}, {"ledB", 0}}, 1);
        const ChannelConfig fromBackup = ChannelConfig::fromBackup(kiro(), backup, 0);
        // Channel A shows its own LED colour only.
        QCOMPARE(lines(channelDifferences(device, fromBackup)),
                 (QStringList{"LED Color: Green \u2192 Blue",
                              "Keyboard Layout: " + KeyCatalog::layoutName(1) + " \u2192 " + KeyCatalog::layoutName(0)}));

        const QStringList asPreset = lines(channelDifferences(device, kiroPreset({{"5", names.first}}, {{"mode", 1}})));
        QCOMPARE(asPreset, QStringList{"5: " + names.second + " \u2192 " + names.first});
    }

    // What one side does not hold is no difference: a preset has no layout nor LED condition,
    // a read never reports Tarn's rotation.
    void onlyWhatBothHold()
    {
        const ModelDescription &tarn = *ModelCatalog::find(QStringLiteral("qv-tarn"));
        QMap<QString, QString> keyTexts;
        for (const QString &slot : tarn.functions)
            keyTexts.insert(slot, slot + QStringLiteral(" : "));
        QMap<QString, int> params = tarn.defaultParams();
        params.insert(QStringLiteral("rotation"), 1);
        const ChannelConfig read = ChannelConfig::fromRead(tarn, QStringLiteral("A"), keyTexts, params, 2);
        QVERIFY(!read.params.contains(QStringLiteral("rotation")));
        QList<QPair<QString, QString>> keyLines;
        for (const QString &slot : tarn.functions)
            keyLines.append({slot, QString()});
        QList<QPair<QString, int>> paramLines;
        for (const QString &key : tarn.presetOrder)
            paramLines.append({key, key == QLatin1String("rotation") ? 255 : params.value(key)});
        const ChannelConfig preset = ChannelConfig::fromPreset(tarn, PresetFile::parse(PresetFile::compose(tarn.id, keyLines, paramLines)));
        QVERIFY(preset.params.contains(QStringLiteral("rotation")));
        QCOMPARE(lines(channelDifferences(read, preset)), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestChannelDiff)
#include "test_channel_diff.moc"
