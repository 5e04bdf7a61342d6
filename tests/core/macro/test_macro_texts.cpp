// What a macro write sends, text by text, and which macros it refuses before sending anything.
#include "i18n/Translations.h"
#include "macro/MacroWrite.h"

#include <QTest>

using namespace qv;

namespace {

using Texts = QList<MacroWrite::Text>;

// Pass only a model and layout that the lookup knows, since its result is dereferenced unchecked.
// Layout 0, the default, is QWERTY in these tests.
MacroTarget target(const QString &model, int layout = 0)
{
    return *MacroTarget::forModelLayout(model, layout);
}

// Sets the commands alone, so iteration and writeKeyWait keep their defaults. The expected texts
// rely on that: iteration 1 shows in "0511;" and release wait 10 in "05510;".
Macro macroOf(const QStringList &commands)
{
    Macro macro;
    macro.commands = commands;
    return macro;
}

// The texts of the one command of a macro written to slot 1 (mode, iteration and end left out).
QStringList commandTexts(const QString &model, const QString &command)
{
    const Texts all = MacroWrite::texts(macroOf({command}), target(model), 1);
    QStringList texts;
    // Texts 0 and 1 are mode and iteration, 2 to 4 the three cells of the first command. The size
    // check turns a short result into a failed comparison instead of a read past the end.
    for (int i = 2; i < 5 && i < all.size(); ++i)
        texts << all.at(i).text;
    return texts;
}

} // namespace

// An expected text is an address followed directly by its value and a semicolon. Nothing separates
// the two, so the width of the address decides where the value begins.
class TestMacroTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addresses_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "000";
        QTest::newRow("53") << 53 << "053";
        QTest::newRow("850") << 850 << "850";
        QTest::newRow("3003") << 3003 << "3003";
    }
    void addresses()
    {
        QFETCH(int, address);
        QTEST(MacroWrite::address(address), "text");
    }

    void kiroSlotTwoWriteKey()
    {
        // Slot 2 starts at 50: 050 holds mode 1, 051 iteration 1, 053 kind 3 (write key), 054 the
        // code 97 of "a", 055 the release wait 10 and 056 the end mark 000. Address 052 is
        // skipped. The second member is true for mode and iteration only.
        const Texts texts = MacroWrite::texts(macroOf({"Write Key => a"}), target("qv-kiro"), 2);
        const Texts expected{{"0501;", true}, {"0511;", true}, {"0533;", false},
                             {"05497;", false}, {"05510;", false}, {"056000;", false}};
        QCOMPARE(texts, expected);
    }

    void ravoSlotOneLeftClick()
    {
        // Slot 1 of this model starts at 3000 and uses the same offsets, so kind 1 (press) goes to
        // 3003. The cell at 3005 holds 1 for this label, but 0 for the letter "a" in the qv-ravo
        // row below.
        const Texts texts = MacroWrite::texts(macroOf({"Press Key => L-Click"}), target("qv-ravo"), 1);
        const Texts expected{{"30001;", true}, {"30011;", true}, {"30031;", false},
                             {"300496;", false}, {"30051;", false}, {"3006000;", false}};
        QCOMPARE(texts, expected);
    }

    void commandCells_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("texts");
        // A wait is sent as two factors, in cells 004 and 005, whose product is the time: 765 is 3
        // * 255 and 510 is 2 * 255. Kind 4 in cell 003 stands for milliseconds.
        QTest::newRow("wait 765 msec") << "qv-kiro" << "Wait msec => 765" << QStringList{"0034;", "0043;", "005255;"};
        QTest::newRow("wait 510 msec") << "qv-kiro" << "Wait msec => 510" << QStringList{"0034;", "0042;", "005255;"};
        // A wait of 254 still fits one cell and takes the factor 001. From 255 on the second
        // factor is 255, so 255 itself goes out as 1 * 255.
        QTest::newRow("wait 254 msec") << "qv-kiro" << "Wait msec => 254" << QStringList{"0034;", "004254;", "005001;"};
        QTest::newRow("wait 255 msec") << "qv-kiro" << "Wait msec => 255" << QStringList{"0034;", "0041;", "005255;"};
        // Both factors are at their top: 255 * 255 = 65025. Seconds differ from milliseconds only
        // in the kind, 5 instead of 4.
        QTest::newRow("wait 65025 sec, the longest") << "qv-vell" << "Wait sec => 65025"
                                                      << QStringList{"0035;", "004255;", "005255;"};
        // Macros count from 1 in the command but from 0 in the cell, so Macro.12 is sent as 11,
        // and Macro.60 below as 59.
        QTest::newRow("macro 12") << "qv-morv" << "Macro => Macro.12" << QStringList{"0036;", "00411;", "005000;"};
        QTest::newRow("press key") << "qv-kiro" << "Press Key => a" << QStringList{"0031;", "00497;", "005000;"};
        QTest::newRow("release key") << "qv-kiro" << "Release Key => a" << QStringList{"0032;", "00497;", "005000;"};
        QTest::newRow("ravo write key a: flag, no release wait")
            << "qv-ravo" << "Write Key => a" << QStringList{"30033;", "300497;", "30050;"};
        QTest::newRow("ravo macro 60") << "qv-ravo" << "Macro => Macro.60" << QStringList{"30036;", "300459;", "3005000;"};
    }
    void commandCells()
    {
        QFETCH(QString, model);
        QFETCH(QString, command);
        QTEST(commandTexts(model, command), "texts");
    }

    void fifteenCommandsFillSlotToItsLastCell()
    {
        // Slot 12 starts at 850. Commands begin at offset 3 and take three cells each, so fifteen
        // of them fill offsets 3 to 47 and the end mark lands on 48.
        const Texts texts = MacroWrite::texts(macroOf(QStringList(15, "Wait msec => 5")), target("qv-kiro"), 12);
        QCOMPARE(texts.size(), 2 + 15 * 3 + 1);
        QCOMPARE(texts.last().text, QString("898000;")); // 850 + 48
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("iteration");
        QTest::addColumn<int>("releaseWait");
        QTest::addColumn<QString>("messageKey");
        QTest::addColumn<QString>("parameter");
        const QStringList one{"Write Key => a"};
        QTest::newRow("no command") << "qv-kiro" << QStringList{} << 1 << 10 << "macro.errCommand" << "";
        QTest::newRow("16 commands") << "qv-kiro" << QStringList(16, "Write Key => a") << 1 << 10
                                     << "macro.errCommandLess15" << "";
        QTest::newRow("iteration 256") << "qv-kiro" << one << 256 << 10 << "macro.errIterationLess255" << "";
        QTest::newRow("iteration -1") << "qv-kiro" << one << -1 << 10 << "macro.errIterationMore0" << "";
        QTest::newRow("release wait 256") << "qv-kiro" << one << 1 << 256 << "macro.errWaitless255" << "";
        QTest::newRow("release wait -1") << "qv-vell" << one << 1 << -1 << "macro.errWaitMore0" << "";
        // All three limits are broken and the commands are unknown as well, yet the command count
        // is reported. This pins the order of the checks, which decides the message the user sees.
        QTest::newRow("limits first, in order") << "qv-kiro" << QStringList(16, "Bogus") << 300 << 300
                                                << "macro.errCommandLess15" << "";
        // The first command is valid, so the message has to name the second one, not simply the
        // first of the list.
        QTest::newRow("label of another layout") << "qv-kiro" << QStringList{"Wait msec => 1", "Press Key => é"} << 1
                                                 << 10 << "macro.errLabel" << "Press Key => é";
        // 65280 is 256 * 255, one step above the largest first factor, 255.
        QTest::newRow("wait 65280 msec") << "qv-kiro" << QStringList{"Wait msec => 65280"} << 1 << 10
                                         << "macro.errWaitTooLong" << "Wait msec => 65280";
        QTest::newRow("wait 70000 sec on ravo") << "qv-ravo" << QStringList{"Wait sec => 70000"} << 1 << 10
                                                << "macro.errWaitTooLong" << "Wait sec => 70000";
        // Above 254 the device counts in steps of 255: 300 and 509 would both have become 255.
        QTest::newRow("wait 300 msec") << "qv-kiro" << QStringList{"Wait msec => 300"} << 1 << 10
                                       << "macro.errWaitStep" << "Wait msec => 300";
        QTest::newRow("wait 509 msec") << "qv-kiro" << QStringList{"Wait msec => 509"} << 1 << 10
                                       << "macro.errWaitStep" << "Wait msec => 509";
        // 65279 is 255 * 255 + 254. The whole steps still fit, so the remainder is the reason
        // given; one second more would be too long instead.
        QTest::newRow("wait 65279 sec") << "qv-vell" << QStringList{"Wait sec => 65279"} << 1 << 10
                                        << "macro.errWaitStep" << "Wait sec => 65279";
        QTest::newRow("wait 0") << "qv-kiro" << QStringList{"Wait msec => 0"} << 1 << 10 << "macro.errCommandInvalid"
                                << "Wait msec => 0";
        QTest::newRow("wait not a number") << "qv-kiro" << QStringList{"Wait sec => soon"} << 1 << 10
                                           << "macro.errCommandInvalid" << "Wait sec => soon";
        // The highest macro number depends on the model: 13 is refused here, while qv-ravo takes
        // Macro.60 above.
        QTest::newRow("macro 13 on kiro") << "qv-kiro" << QStringList{"Macro => Macro.13"} << 1 << 10
                                          << "macro.errCommandInvalid" << "Macro => Macro.13";
        QTest::newRow("unknown kind") << "qv-kiro" << QStringList{"Jump => a"} << 1 << 10 << "macro.errCommandInvalid"
                                      << "Jump => a";
    }
    void refusals()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, commands);
        QFETCH(QString, messageKey);
        QFETCH(QString, parameter);
        Macro macro = macroOf(commands);
        QFETCH(int, iteration);
        QFETCH(int, releaseWait);
        macro.iteration = iteration;
        macro.writeKeyWait = releaseWait;
        const std::optional<QString> why = MacroWrite::refusal(macro, target(model));
        QVERIFY(why.has_value());
        QCOMPARE(*why, Translations::text(messageKey, parameter));
        // The expected message comes from the same translation, so a text that left out the
        // parameter would still compare equal above. This check catches that.
        if (!parameter.isEmpty())
            QVERIFY(why->contains(parameter)); // names the command
    }

    void acceptedAtTheBounds_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("commands");
        QTest::addColumn<int>("iteration");
        QTest::addColumn<int>("releaseWait");
        QTest::newRow("15 commands, iteration 255, release wait 255") << "qv-kiro" << 15 << 255 << 255;
        QTest::newRow("iteration 0 (endless), release wait 0") << "qv-vell" << 1 << 0 << 0;
        // The third cell of a write key holds a flag on this model, not the release wait, so 999
        // has no cell to fit into.
        QTest::newRow("ravo does not check the release wait") << "qv-ravo" << 1 << 1 << 999;
    }
    void acceptedAtTheBounds()
    {
        QFETCH(QString, model);
        QFETCH(int, commands);
        Macro macro = macroOf(QStringList(commands, "Write Key => a"));
        QFETCH(int, iteration);
        QFETCH(int, releaseWait);
        macro.iteration = iteration;
        macro.writeKeyWait = releaseWait;
        QCOMPARE(MacroWrite::refusal(macro, target(model)), std::nullopt);
        // Text 1 is the iteration, one address past the start of the slot and not padded: 255 on
        // qv-kiro gives "001255;". Slots count from 1, so slot 1 is index 0 of slotAddresses.
        QCOMPARE(MacroWrite::texts(macro, target(model), 1).at(1).text,
                 MacroWrite::address(target(model).slotAddresses.at(0) + 1) + QString::number(iteration) + ";");
    }

    void labelsFollowTheLayout()
    {
        // "é" is the "2" key under AZERTY (2) and no key at all under QWERTY (0).
        const Macro macro = macroOf({"Write Key => é"});
        QVERIFY(MacroWrite::refusal(macro, target("qv-kiro", 0)).has_value());
        QCOMPARE(MacroWrite::refusal(macro, target("qv-kiro", 2)), std::nullopt);
        // Text 3 is the key cell of the first command: address 004, then 50, the character code of
        // "2".
        QCOMPARE(MacroWrite::texts(macro, target("qv-kiro", 2), 1).at(3).text, QString("00450;"));
    }
};

QTEST_GUILESS_MAIN(TestMacroTexts)
#include "test_macro_texts.moc"
