#include "keys/KeyAliases.h"
#include "keys/KeyCapture.h"
#include "keys/KeyCatalog.h"
#include "keys/KeySearch.h"

#include <QTest>

using namespace qv;

namespace {

constexpr quint32 x11(quint32 evdev)
{
    return evdev + 8;
}

QStringList labelsOf(const QList<KeySearch::Match> &matches)
{
    QStringList out;
    for (const KeySearch::Match &m : matches)
        out.append(m.label);
    return out;
}

} // namespace

class TestKeySearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("codeSpace");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("code");

        // Labels, then the words and short forms people type for them.
        QTest::newRow("label F13") << "F13" << 0 << 0 << "F13" << 240;
        QTest::newRow("label any case") << "home" << 0 << 0 << "Home" << 210;
        QTest::newRow("label F1 before F10") << "f1" << 0 << 0 << "F1" << 194;
        QTest::newRow("volume") << "volume" << 0 << 0 << "VolUp" << 191;
        QTest::newRow("vol up") << "vol up" << 0 << 0 << "VolUp" << 191;
        QTest::newRow("mute") << "mute" << 0 << 0 << "VolMute" << 239;
        QTest::newRow("page down") << "page down" << 0 << 0 << "PageDown" << 214;
        QTest::newRow("pgdn") << "pgdn" << 0 << 0 << "PageDown" << 214;
        QTest::newRow("bs") << "bs" << 0 << 0 << "BS" << 178;
        QTest::newRow("backspace") << "Backspace" << 0 << 0 << "BS" << 178;
        QTest::newRow("enter before NumEnter") << "enter" << 0 << 0 << "Enter" << 176;
        QTest::newRow("return") << "return" << 0 << 0 << "Enter" << 176;
        QTest::newRow("windows") << "windows" << 0 << 0 << "L-Command" << 131;
        QTest::newRow("super") << "SUPER" << 0 << 0 << "L-Command" << 131;
        QTest::newRow("command") << "command" << 0 << 0 << "L-Command" << 131;
        QTest::newRow("right windows") << "right windows" << 0 << 0 << "R-Command" << 135;
        // Width and kana do not matter.
        QTest::newRow("full width") << "ＰＧＤＮ" << 0 << 0 << "PageDown" << 214;
        QTest::newRow("full width digits") << "Ｆ１３" << 0 << 0 << "F13" << 240;
        // Japanese names, and Japanese words for any key.
        QTest::newRow("変換 under JIS") << "変換" << 1 << 0 << "変換" << 155;
        QTest::newRow("無変換 under JIS") << "無変換" << 1 << 0 << "無変換" << 156;
        QTest::newRow("かな") << "かな" << 1 << 0 << "カひ" << 154;
        QTest::newRow("カナ in katakana") << "カナ" << 1 << 0 << "カひ" << 154;
        QTest::newRow("半角/全角") << "半角/全角" << 1 << 0 << "半全" << 153;
        QTest::newRow("全角") << "全角" << 1 << 0 << "半全" << 153;
        QTest::newRow("henkan") << "henkan" << 1 << 0 << "変換" << 155;
        QTest::newRow("音量") << "音量" << 0 << 0 << "VolUp" << 191;
        QTest::newRow("half-width katakana") << "ｴﾝﾀｰ" << 0 << 0 << "Enter" << 176;
        QTest::newRow("改行") << "改行" << 2 << 0 << "Enter" << 176;
        QTest::newRow("ページダウン") << "ページダウン" << 3 << 0 << "PageDown" << 214;
        // Layout labels: the AZERTY "a" is the key US QWERTY calls "q"; case picks "M" over "m".
        QTest::newRow("azerty a") << "a" << 2 << 0 << "a" << 113;
        QTest::newRow("azerty M") << "M" << 2 << 0 << "M" << 58;
        QTest::newRow("qwertz z") << "z" << 3 << 0 << "z" << 121;
        // Ravo's code space: its own codes, and keys only it has.
        QTest::newRow("ravo enter") << "enter" << 0 << 1 << "Enter" << 176;
        QTest::newRow("ravo volume") << "volume" << 0 << 1 << "VolUp" << 365;
        QTest::newRow("ravo 変換") << "変換" << 1 << 1 << "変換" << 6;
        QTest::newRow("ravo next channel") << "next channel" << 0 << 1 << "Ch+" << 481;
    }
    void firstMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, layout);
        QFETCH(int, codeSpace);
        QFETCH(QString, first);
        QFETCH(int, code);
        const QList<KeySearch::Match> found = KeySearch::search(text, layout, codeSpace);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        QCOMPARE(found.first().label, first);
        QCOMPARE(found.first().code, code);
        // What is found is what the catalogue converts back.
        QCOMPARE(KeyCatalog::labelToCode(found.first().label, layout, codeSpace), code);
    }

    void nothingFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("layout");
        QTest::newRow("blank") << "   " << 0;
        QTest::newRow("unknown word") << "frobnicate" << 0;
        // A JIS key under a layout that lacks it is not offered, by label nor by alias.
        QTest::newRow("変換 under US") << "変換" << 0;
        QTest::newRow("かな under AZERTY") << "かな" << 2;
        QTest::newRow("yen under QWERTZ") << "yen" << 3;
        QTest::newRow("layout out of range") << "a" << 4;
    }
    void nothingFound()
    {
        QFETCH(QString, text);
        QFETCH(int, layout);
        QCOMPARE(labelsOf(KeySearch::search(text, layout, 0)), QStringList());
    }

    void orderAndSpread()
    {
        // Every volume key is found, in catalogue order after the best one.
        QCOMPARE(labelsOf(KeySearch::search("volume", 0, 0)), (QStringList{"VolUp", "VolDown", "VolMute"}));
        // One letter finds its key first but does not sprawl into every name holding it.
        const QStringList f = labelsOf(KeySearch::search("f", 0, 0));
        QCOMPARE(f.first(), "f");
        QVERIFY(!f.contains("L-Shift"));
        // Exact label before prefix: "F1" first, then F10-F19.
        const QStringList f1 = labelsOf(KeySearch::search("F1", 0, 0));
        QCOMPARE(f1.mid(0, 4), (QStringList{"F1", "F10", "F11", "F12"}));
    }

    void aliasesHaveKeys()
    {
        // Each alias row must name a key some table holds, or its names are never searched.
        const QStringList identities{"PageDown", "L-Command", "半全", "カひ", "変換", "無変換", "￥", "Ch+", "VolUp"};
        for (const QString &identity : identities)
            QVERIFY2(!keyAliases(identity).isEmpty(), qPrintable(identity));
        QVERIFY(keyAliases("a").isEmpty());
    }

    void captured_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("selection"); // "" when the key has no equivalent

        const int none = Qt::NoModifier;
        // The physical key decides: the key left of Tab's row start, "a" on US, is "q" on AZERTY.
        QTest::newRow("a us") << int(Qt::Key_A) << x11(30) << none << "a" << 0 << "a";
        QTest::newRow("a jis") << int(Qt::Key_A) << x11(30) << none << "a" << 1 << "a";
        QTest::newRow("q azerty") << int(Qt::Key_Q) << x11(30) << none << "q" << 2 << "q";
        QTest::newRow("a qwertz") << int(Qt::Key_A) << x11(30) << none << "a" << 3 << "a";
        QTest::newRow("y key us") << int(Qt::Key_Y) << x11(21) << none << "y" << 0 << "y";
        QTest::newRow("y key qwertz") << int(Qt::Key_Z) << x11(21) << none << "z" << 3 << "z";
        QTest::newRow("semicolon azerty") << int(Qt::Key_M) << x11(39) << none << "m" << 2 << "m";
        QTest::newRow("semicolon qwertz") << int(Qt::Key_Odiaeresis) << x11(39) << none << "ö" << 3 << "ö";
        QTest::newRow("bracket jis") << int(Qt::Key_At) << x11(26) << none << "@" << 1 << "@";
        QTest::newRow("1 azerty") << int(Qt::Key_Ampersand) << x11(2) << none << "&" << 2 << "&";
        // Named keys are the same everywhere.
        QTest::newRow("F13") << int(Qt::Key_F13) << x11(183) << none << "" << 2 << "F13";
        QTest::newRow("numpad enter") << int(Qt::Key_Enter) << x11(96) << int(Qt::KeypadModifier) << "\r" << 0 << "NumEnter";
        QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << x11(115) << none << "" << 3 << "VolUp";
        // Keys of JIS keyboards exist under JIS only.
        QTest::newRow("henkan jis") << int(Qt::Key_Henkan) << x11(92) << none << "" << 1 << "変換";
        QTest::newRow("henkan us") << int(Qt::Key_Henkan) << x11(92) << none << "" << 0 << "";
        QTest::newRow("hankaku jis") << int(Qt::Key_Zenkaku_Hankaku) << x11(41) << none << "" << 1 << "半全";
        QTest::newRow("grave us") << int(Qt::Key_QuoteLeft) << x11(41) << none << "`" << 0 << "`";
        QTest::newRow("grave azerty") << int(Qt::Key_twosuperior) << x11(41) << none << "²" << 2 << "²";
        QTest::newRow("ro jis") << int(Qt::Key_Backslash) << x11(89) << none << "\\" << 1 << "_";
        QTest::newRow("yen jis") << int(Qt::Key_yen) << x11(124) << none << "¥" << 1 << "￥";
        QTest::newRow("tilde jis") << int(Qt::Key_AsciiTilde) << x11(41) << int(Qt::ShiftModifier) << "" << 1 << "L-Shift + 半全";
        // A key the device has no key for.
        QTest::newRow("iso extra key") << int(Qt::Key_Less) << x11(86) << none << "<" << 3 << "";
        QTest::newRow("media play") << int(Qt::Key_MediaPlay) << x11(164) << none << "" << 0 << "";
        // Modifiers held become the combination, inner first; a modifier key alone is the key.
        QTest::newRow("ctrl+a azerty") << int(Qt::Key_Q) << x11(30) << int(Qt::ControlModifier) << "" << 2 << "L-Ctrl + q";
        QTest::newRow("ctrl+shift+F5") << int(Qt::Key_F5) << x11(63) << int((Qt::ControlModifier | Qt::ShiftModifier).toInt()) << ""
                                       << 0 << "L-Ctrl + L-Shift + F5";
        QTest::newRow("super+e") << int(Qt::Key_E) << x11(18) << int(Qt::MetaModifier) << "e" << 0 << "L-Command + e";
        QTest::newRow("right shift alone") << int(Qt::Key_Shift) << x11(54) << int(Qt::ShiftModifier) << "" << 0 << "R-Shift";
        QTest::newRow("alt with ctrl held") << int(Qt::Key_Alt) << x11(56) << int((Qt::AltModifier | Qt::ControlModifier).toInt())
                                            << "" << 0 << "L-Ctrl + L-Alt";
        // Without a scan code the Qt key and the typed text stand in.
        QTest::newRow("no scan code: named") << int(Qt::Key_PageDown) << quint32(0) << none << "" << 0 << "PageDown";
        QTest::newRow("no scan code: keypad") << int(Qt::Key_7) << quint32(0) << int(Qt::KeypadModifier) << "7" << 0 << "Num7";
        QTest::newRow("no scan code: char") << int(Qt::Key_A) << quint32(0) << int(Qt::ShiftModifier) << "A" << 2 << "L-Shift + a";
        QTest::newRow("no scan code: unknown") << int(Qt::Key_Launch0) << quint32(0) << none << "" << 0 << "";
    }
    void captured()
    {
        QFETCH(int, qtKey);
        QFETCH(quint32, scanCode);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, layout);
        QFETCH(QString, selection);
        const auto found =
            KeyCapture::capture(qtKey, scanCode, Qt::KeyboardModifiers::fromInt(modifiers), text, layout, 0);
        QCOMPARE(found ? found->selection : QString(), selection);
        if (found) // the key itself is a label of the layout
            QVERIFY(KeyCatalog::labelToCode(found->label, layout, 0).has_value());
    }

    void capturedInRavoSpace()
    {
        // The extended code space has the same keys under other codes.
        const auto henkan = KeyCapture::capture(Qt::Key_Henkan, x11(92), {}, {}, 1, 1);
        QVERIFY(henkan);
        QCOMPARE(KeyCatalog::labelToCode(henkan->label, 1, 1), 6);
        const auto volume = KeyCapture::capture(Qt::Key_VolumeUp, x11(115), {}, {}, 0, 1);
        QVERIFY(volume);
        QCOMPARE(KeyCatalog::labelToCode(volume->label, 0, 1), 365);
    }
};

QTEST_GUILESS_MAIN(TestKeySearch)
#include "test_keysearch.moc"
