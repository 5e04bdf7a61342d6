/*
 * Drives the KeySelection screen through its child widgets, found by object name, and reads the
 * outcome from selection(), the selection box and the finished signal. That signal carries a
 * KeyAssignment when the user accepts and an invalid QVariant when the user cancels. Labels sent
 * by the key caps are also run through KeyCatalog::labelToCode, which ties what a page shows to
 * the codes of the same layout and code space. Data functions supply the rows that their namesakes
 * read with QFETCH. The locale is shared by the whole process, so cleanup() puts it back between
 * tests.
 */
#include "ScreenGrab.h"
#include "common/ScreenStack.h"
#include "i18n/Translations.h"
#include "keys/KeyCatalog.h"
#include "keyselection/InputMacro.h"
#include "keyselection/KB.h"
#include "keyselection/KBC.h"
#include "keyselection/KBP.h"
#include "keyselection/KeySelection.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace qv;

namespace {

// The rows below number the layouts 0 QWERTY, 1 JIS, 2 AZERTY and 3 QWERTZ, and the code spaces 0
// and 1. Two keyboardTransfer rows pass 4 and 2 on purpose, to go past these ranges.
QMap<QString, int> paramsFor(int layout, int codeSpace)
{
    return {{"keyboard", layout}, {"keyboardLength", codeSpace}};
}

// The comparison is case-sensitive, so a caller with a mixed-case model name has to lower it
// first, as deviceControlRows() does.
int codeSpaceOf(const QString &model)
{
    return model == "qv-ravo" ? 1 : 0;
}

// The keys of a page that the user can see and press.
QList<KeyCap *> shownKeys(QWidget *page)
{
    QList<KeyCap *> out;
    for (KeyCap *key : page->findChildren<KeyCap *>()) {
        // isHidden() tells of a key hidden in its own right. isVisible() would be false for all
        // keys here, because the tests that call this never show the screen.
        if (!key->isHidden())
            out.append(key);
    }
    return out;
}

// Repeated labels stay in the list, so a test can count them, such as the two "_" keys under JIS.
QStringList sent(const QList<KeyCap *> &keys)
{
    QStringList out;
    for (KeyCap *key : keys)
        out.append(key->sends());
    return out;
}

QWidget *pageOf(KeySelection &screen, const char *name)
{
    // The search is recursive and gives null when no descendant has the name, so the names passed
    // in must match the object names of the pages exactly.
    return screen.findChild<QWidget *>(QString::fromLatin1(name));
}

void click(QWidget *w)
{
    // A failed QVERIFY returns from this helper alone: the failure is recorded and the click is
    // skipped, but the calling test carries on with its next line.
    QVERIFY(w);
    // The event is delivered straight to the widget, which is why tests can click keys on a screen
    // that was never shown.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Awaits a pushed screen; arguments by value so the frame holds no dangling captures.
QCoro::Task<void> pushAndStore(ScreenStack *stack, Screen *screen, std::optional<QVariant> *out)
{
    *out = co_await stack->push(screen);
}

// The finished() result, or "not finished".
std::optional<QVariant> resultOf(const QSignalSpy &spy)
{
    // An empty optional means that no signal came. A cancelled screen gives an optional that holds
    // an invalid QVariant, so the two cases never compare equal.
    if (spy.isEmpty())
        return std::nullopt;
    return spy.first().first();
}

} // namespace

class TestKeySelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this after every test function and every data row, also after a failed one, so a
    // Japanese locale can't leak into the tests that look for English texts.
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // The screen opens on the slot's assignment and OK hands back the same slot with the
    // selection. A macro command has no slot: its caption is " : " and its key alone, which a
    // button's text never is (the key texts read a leading " : " as no assignment).
    void opensOnTheCurrentKey_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("caption");
        QTest::addRow("new macro command") << "" << "" << " : ";
        QTest::addRow("macro command") << "" << "Macro.3" << " : Macro.3";
        QTest::addRow("button with nothing") << "Right" << "" << "Right : ";
        QTest::addRow("button with key") << "Right" << "a" << "Right : a";
        QTest::addRow("combination") << "Right" << "L-Ctrl + a" << "Right : L-Ctrl + a";
        // The assignment is itself a colon, so slot "1", the separator " : " and the key ":" join
        // to "1 : :". Code that split the caption at colons would get this row wrong.
        QTest::addRow("the colon key") << "1" << ":" << "1 : :";
    }

    void opensOnTheCurrentKey()
    {
        QFETCH(QString, slot);
        QFETCH(QString, assignment);
        QFETCH(QString, caption);
        KeySelection screen({slot, assignment}, {}, paramsFor(0, 0), "qv-kiro", 0);
        QCOMPARE(screen.selection(), assignment);
        QCOMPARE(screen.caption(), caption);
        QCOMPARE(screen.findChild<QLabel *>("selectionBox")->text(), assignment);
        // The spy has to exist before the click, since it records only the signals sent after it
        // was made.
        QSignalSpy spy(&screen, &Screen::finished);
        click(screen.findChild<QPushButton *>("ok"));
        QCOMPARE(resultOf(spy), std::optional<QVariant>(QVariant::fromValue(KeyAssignment{slot, assignment})));
    }

    // "how" is a list of steps parted by spaces. The words "ok", "clear" and "cancel" double as
    // the object names of the buttons, and the other words are handled one by one in the test.
    void closingButtons_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("expected");
        // An accepted empty selection still returns the slot, with an empty assignment. That
        // differs from the invalid QVariant of the next row, where cancelling throws the clearing
        // away.
        QTest::addRow("clear then OK") << "clear ok" << QVariant::fromValue(KeyAssignment{"Right", {}});
        QTest::addRow("clear then cancel") << "clear cancel" << QVariant();
        QTest::addRow("cancel") << "cancel" << QVariant();
        QTest::addRow("back") << "back" << QVariant();
        QTest::addRow("Enter") << "enter" << QVariant::fromValue(KeyAssignment{"Right", "L-Ctrl + a"});
        QTest::addRow("Return") << "return" << QVariant::fromValue(KeyAssignment{"Right", "L-Ctrl + a"});
        QTest::addRow("Escape") << "escape" << QVariant();
    }

    void closingButtons()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, expected);
        KeySelection screen({"Right", "L-Ctrl + a"}, {}, paramsFor(0, 0), "qv-kiro", 0);
        screen.resize(1100, 800);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QSignalSpy spy(&screen, &Screen::finished);
        // Enter and Escape go to key caps and Return goes to the screen itself, so the rows also
        // check that a cap lets these keys through to the screen instead of taking them as a
        // press.
        for (const QString &step : how.split(' ')) {
            if (step == "back")
                click(screen.findChild<QToolButton *>("backButton"));
            else if (step == "enter")
                QTest::keyClick(screen.findChild<KB *>("KB:a"), Qt::Key_Enter);
            else if (step == "return")
                QTest::keyClick(&screen, Qt::Key_Return);
            else if (step == "escape")
                QTest::keyClick(screen.findChild<KBC *>("KBC1:L-Shift"), Qt::Key_Escape);
            else
                click(screen.findChild<QPushButton *>(step));
        }
        // Exactly one signal is allowed: a closing key handled by both the cap and the screen
        // would show up here as two.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(resultOf(spy), std::optional<QVariant>(expected));
    }

    // The road through the stack: pick a key, a modifier, OK; the opener gets the text.
    void pushedOnAStack()
    {
        ScreenStack stack;
        stack.resize(1100, 800);
        stack.addWidget(new BaseFrame("home", nullptr));
        stack.show();
        auto *screen = new KeySelection({"Right", ""}, {}, paramsFor(1, 0), "qv-kiro", 0);
        // The coroutine writes through a pointer to this variable, so it is declared before the
        // task and outlives it.
        std::optional<QVariant> result;
        // A QCoro task starts running at the call, so push() has been reached by the time the
        // clicks below are made.
        auto task = pushAndStore(&stack, screen, &result);
        click(screen->findChild<KB *>("KB:a"));
        click(screen->findChild<KBC *>("KBC1:L-Shift"));
        click(screen->findChild<QPushButton *>("ok"));
        // The awaiting coroutine may resume only once the event loop turns, so the result is
        // polled for up to 2000 ms while events are processed.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 2000);
        // The modifier was clicked after the key, yet it stands before the key in the text.
        QCOMPARE(*result, QVariant::fromValue(KeyAssignment{"Right", "L-Shift + a"}));
    }

    // Pressing the combination buttons on the page follows the modifier rules and marks the keys.
    void combinationButtons()
    {
        KeySelection screen({"Right", ""}, {}, paramsFor(0, 0), "qv-kiro", 0);
        QWidget *keyboard = pageOf(screen, "InputKeyboard");
        // Object names hold the row and the modifier, for example "KBC2:L-Shift". The search
        // starts at the keyboard page because the number-pad page has modifier buttons of its own.
        auto kbc = [&](int row, const char *m) { return keyboard->findChild<KBC *>(QString("KBC%1:%2").arg(row).arg(m)); };
        click(kbc(1, "L-Ctrl"));
        // A modifier has nothing to attach to while no key is chosen, so the selection stays
        // empty. The press isn't remembered either: "a" below is selected without L-Ctrl.
        QCOMPARE(screen.selection(), QString());
        click(keyboard->findChild<KB *>("KB:a"));
        click(kbc(2, "L-Shift"));
        // The second row works only once the first row has a modifier, so L-Shift from row 2
        // leaves plain "a".
        QCOMPARE(screen.selection(), QString("a"));
        // Row 1 takes L-Ctrl and then swaps it for R-Alt, since a row holds one modifier. Row 2
        // now accepts L-Shift and puts it in front, which gives "L-Shift + R-Alt + a".
        click(kbc(1, "L-Ctrl"));
        click(kbc(1, "R-Alt"));
        click(kbc(2, "L-Shift"));
        QCOMPARE(screen.selection(), QString("L-Shift + R-Alt + a"));
        QVERIFY(keyboard->findChild<KB *>("KB:a")->isCurrent());
        QVERIFY(kbc(1, "R-Alt")->isCurrent());
        QVERIFY(!kbc(1, "L-Ctrl")->isCurrent());
        QVERIFY(kbc(2, "L-Shift")->isCurrent());
        // Another modifier from row 2 replaces that row's L-Shift and leaves R-Alt of row 1 alone.
        click(kbc(2, "L-Alt"));
        QCOMPARE(screen.selection(), QString("L-Alt + R-Alt + a"));
        // A key press drops the modifiers.
        click(keyboard->findChild<KB *>("KB:b"));
        QCOMPARE(screen.selection(), QString("b"));
        // The number-pad page has its own rows working on the same selection.
        screen.setPage(1);
        click(pageOf(screen, "InputNumPad")->findChild<KBC *>("KBC1:R-Command"));
        QCOMPARE(screen.selection(), QString("R-Command + b"));
    }

    void noCombinationRowsForMacro()
    {
        // The last argument is 1 for the macro editor, which records single keys, so no modifier
        // buttons are built at all, not even hidden ones.
        KeySelection screen({"", ""}, {}, paramsFor(0, 0), "qv-kiro", 1);
        QVERIFY(screen.findChildren<KBC *>().isEmpty());
        KeySelection normal({"", ""}, {}, paramsFor(0, 0), "qv-kiro", 0);
        // Four rows of eight modifiers, spread over the keyboard page and the number-pad page.
        QCOMPARE(normal.findChildren<KBC *>().size(), 4 * 8);
    }

    // "us" is the name of the key on a US keyboard and "shown" is its label under the given
    // layout. An empty "shown" means that the layout has no such key.
    void keyboardTransfer_data()
    {
        QTest::addColumn<QString>("us");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("space");
        QTest::addColumn<QString>("shown");
        QTest::addRow("a qwerty") << "a" << 0 << 0 << "a";
        // AZERTY has "q" where a US keyboard has "a", so the US name "a" comes out as "q".
        QTest::addRow("a azerty") << "a" << 2 << 0 << "q";
        QTest::addRow("1 azerty") << "1" << 2 << 1 << "&";
        QTest::addRow("z qwertz") << "z" << 3 << 0 << "y";
        QTest::addRow("grave jis") << "`" << 1 << 0 << "";
        QTest::addRow("tilde jis ext") << "~" << 1 << 1 << "";
        QTest::addRow("半全 jis") << "半全" << 1 << 0 << "半全";
        QTest::addRow("半全 qwerty") << "半全" << 0 << 0 << "";
        QTest::addRow("半全 azerty ext") << "半全" << 2 << 1 << "";
        QTest::addRow("_ jis") << "_" << 1 << 0 << "_";
        QTest::addRow("_ jis ext") << "_" << 1 << 1 << "_";
        QTest::addRow("_ azerty") << "_" << 2 << 0 << "\u00b0";
        // A name with no entry to translate comes back unchanged, while a key known to be missing
        // from a layout, such as "半全" under QWERTY above, comes back empty.
        QTest::addRow("unknown keeps its name") << "カひ" << 0 << 0 << "カひ";
        QTest::addRow("Ch1 one-byte keeps its name") << "Ch1" << 0 << 0 << "Ch1";
        // A layout or code space out of range gives an empty label, with no fallback to the US
        // name.
        QTest::addRow("layout 4") << "a" << 4 << 0 << "";
        QTest::addRow("code space 2") << "a" << 0 << 2 << "";
        QTest::addRow("L-Click ext") << "L-Click" << 3 << 1 << "L-Click";
    }

    void keyboardTransfer()
    {
        QFETCH(QString, us);
        QFETCH(int, layout);
        QFETCH(int, space);
        QFETCH(QString, shown);
        QCOMPARE(KB::keyboardTransfer(us, paramsFor(layout, space)), shown);
    }

    // The object name keeps the US name "a" whatever the layout is, while the cap's text and the
    // selection use the layout's own label "q".
    void azertyKeyA()
    {
        KeySelection screen({"Right", ""}, {}, paramsFor(2, 0), "qv-kiro", 0);
        KB *a = screen.findChild<KB *>("KB:a");
        QCOMPARE(a->text(), QString("q"));
        click(a);
        QCOMPARE(screen.selection(), QString("q"));
        // The label has meaning only together with its layout, so the lookup gets the same layout
        // 2 and code space 0 as the screen.
        QCOMPARE(KeyCatalog::labelToCode(screen.selection(), 2, 0), std::optional<int>(97));
        QCOMPARE(screen.findChild<KB *>("KB:1")->text(), QString("&"));
    }

    void jisOnlyKeys_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("space");
        for (int space : {0, 1}) {
            for (int layout = 0; layout < 4; ++layout)
                QTest::addRow("layout %d space %d", layout, space) << layout << space;
        }
    }

    void jisOnlyKeys()
    {
        QFETCH(int, layout);
        QFETCH(int, space);
        const bool jis = layout == 1;
        // The model has to fit the code space: of the models tested here, qv-ravo is the one that
        // goes with space 1.
        KeySelection screen({"Right", ""}, {}, paramsFor(layout, space), space ? "qv-ravo" : "qv-kiro", 0);
        const QStringList keys = sent(shownKeys(pageOf(screen, "InputKeyboard")));
        // Comparing with the flag checks both directions: the labels must be there under JIS and
        // must be gone under the other three layouts.
        for (const char *label : {"半全", "カひ", "変換", "無変換", "|", "￥"})
            QCOMPARE(keys.contains(QString::fromUtf8(label)), jis);
        // AZERTY types "_" on its "8" key; QWERTZ has no "_" key of its own here.
        QCOMPARE(keys.count("_"), jis ? 2 : (layout == 3 ? 0 : 1));
        // findChild() would also find a hidden cap, so these checks ask that the two keys don't
        // exist at all under JIS.
        if (jis) {
            QVERIFY(!screen.findChild<KB *>("KB:`"));
            QVERIFY(!screen.findChild<KB *>("KB:~"));
        }
        // The JIS keys keep their place: conversion keys end row 1, "|" and "￥" end the digits.
        if (jis) {
            // The same y puts both keys in one row, and the larger x puts the kana key to the
            // right of Pause.
            const auto *pause = screen.findChild<KB *>("KB:Pause");
            const auto *kana = screen.findChild<KB *>("KB:カひ");
            QCOMPARE(kana->y(), pause->y());
            QVERIFY(kana->x() > pause->x());
        }
    }

    // Every key that a page shows sends a label the caller can turn into a code of its space.
    void everyShownKeyHasACode_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("layout");
        for (const char *model : {"qv-tarn", "qv-vell", "qv-kiro", "qv-morv", "qv-ravo"}) {
            for (int layout = 0; layout < 4; ++layout)
                QTest::addRow("%s layout %d", model, layout) << QString(model) << layout;
        }
    }

    void everyShownKeyHasACode()
    {
        QFETCH(QString, model);
        QFETCH(int, layout);
        const int space = codeSpaceOf(model);
        // The macro flag is set, so there are no combination rows on the pages whose keys are
        // counted below.
        KeySelection screen({"", ""}, {}, paramsFor(layout, space), model, 1);
        // Labels from all three pages go into one set, so a label that two pages share makes the
        // set smaller than the number of caps and fails the final comparison.
        QSet<QString> seen;
        for (const char *page : {"InputKeyboard", "InputNumPad", "InputMacro"}) {
            for (const QString &label : sent(shownKeys(pageOf(screen, page)))) {
                QVERIFY2(!label.isEmpty(), page);
                QVERIFY2(KeyCatalog::labelToCode(label, layout, space).has_value(), qPrintable(label));
                seen.insert(label);
            }
        }
        // Under JIS the two "_" keys send the same label; every other key is distinct.
        const int keys = int(shownKeys(pageOf(screen, "InputKeyboard")).size() + shownKeys(pageOf(screen, "InputNumPad")).size()
                             + shownKeys(pageOf(screen, "InputMacro")).size());
        QCOMPARE(seen.size(), keys - (layout == 1 ? 1 : 0));
    }

    void numberPadIsTheSameInEveryLayout()
    {
        QStringList reference;
        for (int space : {0, 1}) {
            for (int layout = 0; layout < 4; ++layout) {
                KeySelection screen({"Right", ""}, {}, paramsFor(layout, space), "qv-vell", 1);
                QStringList numKeys;
                // Taken as KBP and not through shownKeys(), so the caps count whether or not they
                // are hidden.
                for (KBP *key : pageOf(screen, "InputNumPad")->findChildren<KBP *>())
                    numKeys.append(key->sends());
                // The first combination, layout 0 in space 0, becomes the reference for the other
                // seven. Were its list empty, the size check after the loops would fail.
                if (reference.isEmpty())
                    reference = numKeys;
                QCOMPARE(numKeys, reference);
            }
        }
        QCOMPARE(reference.size(), 17);
        QVERIFY(reference.contains("NumLock") && reference.contains("NumEnter") && reference.contains("Num."));
        // The label is the same in both code spaces but the code is not: "Num7" is 27 in space 0
        // and 231 in space 1.
        QCOMPARE(KeyCatalog::labelToCode("Num7", 0, 0), std::optional<int>(27));
        QCOMPARE(KeyCatalog::labelToCode("Num7", 0, 1), std::optional<int>(231));
    }

    void deviceControlRows_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addRow("tarn") << "qv-tarn" << QStringList{"Channel", "Channel-Alt", "Mode-Game", "Mode-Pad", "Sleep"}
                              << QStringList{"Ch1", "Wheel2"};
        // The mixed-case name checks that the screen picks its device rows without regard to case.
        QTest::addRow("kiro") << "QV-Kiro" << QStringList{"Channel", "Channel-Alt", "Mode-Work", "Sleep"}
                              << QStringList{"Ch-", "Wheel3"};
        QTest::addRow("vell") << "qv-vell" << QStringList{"L-Click", "VolMute"}
                              << QStringList{"Channel", "Mode-Game", "Sleep", "Wheel2"};
        QTest::addRow("morv") << "qv-morv" << QStringList{"Wheel2", "Wheel3", "Sleep"}
                              << QStringList{"Channel", "Mode-Game"};
        // This model has one key per channel, "Ch1" to "Ch10" with their "-Alt" forms, in place of
        // the single "Channel" key of tarn and kiro.
        QTest::addRow("ravo") << "qv-ravo"
                              << QStringList{"Ch-", "Ch+", "Ch1", "Ch10", "Ch1-Alt", "Ch10-Alt", "Mode-Mouse", "Wheel2",
                                             "Sleep"}
                              << QStringList{"Channel", "Channel-Alt"};
    }

    void deviceControlRows()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        KeySelection screen({"", ""}, {}, paramsFor(0, codeSpaceOf(model.toLower())), model, 0);
        const QStringList keys = sent(shownKeys(pageOf(screen, "InputNumPad")));
        for (const QString &label : present)
            QVERIFY2(keys.contains(label), qPrintable(label));
        for (const QString &label : absent)
            QVERIFY2(!keys.contains(label), qPrintable(label));
        // The loops above would accept a label that appears twice, so "Sleep" is counted: once on
        // four models and not at all on qv-vell.
        QCOMPARE(keys.count("Sleep"), model == "qv-vell" ? 0 : 1);
    }

    void macroPage_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("rows");
        QTest::addRow("kiro") << "qv-kiro" << 12 << 2;
        QTest::addRow("vell") << "qv-vell" << 12 << 2;
        QTest::addRow("morv") << "qv-morv" << 12 << 2;
        QTest::addRow("ravo") << "qv-ravo" << 60 << 6;
        // This model has no macro keys, yet the page object must exist, since the test calls
        // rows() on it before it returns early.
        QTest::addRow("tarn") << "qv-tarn" << 0 << 0;
    }

    void macroPage()
    {
        QFETCH(QString, model);
        QFETCH(int, buttons);
        QFETCH(int, rows);
        const int space = codeSpaceOf(model);
        KeySelection screen({"Right", "a"}, {}, paramsFor(0, space), model, 0);
        auto *page = screen.findChild<InputMacro *>("InputMacro");
        QCOMPARE(page->rows(), rows);
        const QList<KBP *> keys = page->findChildren<KBP *>();
        QCOMPARE(keys.size(), buttons);
        if (buttons == 0)
            return;
        // findChildren() lists the caps in the order they were added, so the last one should carry
        // the highest number, which the text check confirms.
        KBP *last = keys.last();
        QCOMPARE(last->text(), QString::number(buttons));
        screen.setPage(3);
        click(last);
        const QString expected = QStringLiteral("Macro.%1").arg(buttons);
        QCOMPARE(screen.selection(), expected);
        // In space 1 the code is 287 plus the number, so Macro.60 gives 347. In space 0 Macro.12
        // is 253, and Macro.11 below is one less.
        QCOMPARE(KeyCatalog::labelToCode(expected, 0, space), std::optional<int>(space ? 287 + buttons : 253));
        if (buttons == 12) {
            // The list counts from zero, so index 10 is the button labelled 11.
            click(keys.at(10));
            QCOMPARE(screen.selection(), QString("Macro.11"));
            QCOMPARE(KeyCatalog::labelToCode("Macro.11", 0, 0), std::optional<int>(252));
        }
    }

    void padPageLeavesSelection()
    {
        KeySelection screen({"Right", "F5"}, {}, paramsFor(0, 0), "qv-morv", 0);
        click(screen.findChild<QPushButton *>("page2"));
        QCOMPARE(screen.page(), 2);
        // isVisibleTo() asks whether the notice would appear if the screen were shown, because
        // this test never shows it.
        QVERIFY(screen.findChild<QLabel *>("padNotice")->isVisibleTo(&screen));
#ifndef Q_OS_MACOS
        // The macOS note is not true here.
        QVERIFY(!screen.findChild<QLabel *>("padNotice")->text().contains("Mac"));
#endif
        QVERIFY(shownKeys(pageOf(screen, "InputPad")).isEmpty());
        QCOMPARE(screen.selection(), QString("F5"));
    }

    void switchingPagesKeepsSelection()
    {
        KeySelection screen({"Right", ""}, {}, paramsFor(0, 0), "qv-kiro", 0);
        QCOMPARE(screen.page(), 0);
        QCOMPARE(screen.pageTitles(),
                 QStringList({"Keyboard", "Num Pad, Mouse & Functions", "Pad(Direct-Input)", "Macro"}));
        click(screen.findChild<KB *>("KB:F5"));
        // Page 0 comes last because the screen opens on it: this way each of the four clicks
        // really changes the page.
        for (int page : {1, 2, 3, 0}) {
            click(screen.findChild<QPushButton *>(QString("page%1").arg(page)));
            QCOMPARE(screen.page(), page);
            QVERIFY(screen.findChild<QPushButton *>(QString("page%1").arg(page))->isChecked());
            QCOMPARE(screen.selection(), QString("F5"));
            QCOMPARE(screen.findChild<QLabel *>("selectionBox")->text(), QString("F5"));
        }
        // The mark on the chosen key must survive the whole round trip, not just the text in the
        // box.
        QVERIFY(screen.findChild<KB *>("KB:F5")->isCurrent());
    }

    // The widest selections the pages can build still show whole in the selection box.
    void widestSelectionFitsItsBox_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::newRow("two modifiers and a device function") << "L-Command + R-Command + Channel-Alt";
        QTest::newRow("two modifiers and a page key") << "R-Command + L-Command + PageDown";
        QTest::newRow("two modifiers and a mouse key") << "R-Command + R-Command + WheelFwd";
    }
    void widestSelectionFitsItsBox()
    {
        QFETCH(QString, selection);
        KeySelection screen({"Right", ""}, {}, paramsFor(0, 0), "qv-kiro", 0);
        // The box gets its real width only when the window is laid out, so the screen is sized and
        // shown before anything is measured.
        screen.resize(1200, 720);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.setKey(selection);
        auto *box = screen.findChild<QLabel *>("selectionBox");
        QCOMPARE(box->text(), selection);
        // The picture is taken before the width is checked, so a row that fails still gets this
        // far.
        test::saveGrab(&screen, QStringLiteral("keyselection-widest-") + QTest::currentDataTag());
        // A label sets its text in by its indent; unset, that is half an "x" once it has a frame.
        int indent = box->indent();
        if (indent < 0)
            indent = box->frameWidth() > 0 ? box->fontMetrics().horizontalAdvance(u'x') / 2 : 0;
        // Text width plus indent is what the label needs, and contentsRect() is what remains
        // inside its frame. The failure message gives the needed width in pixels.
        const int drawn = box->fontMetrics().horizontalAdvance(selection) + indent;
        QVERIFY2(drawn <= box->contentsRect().width(), qPrintable(QString::number(drawn)));
    }

    void japaneseTexts()
    {
        // The locale is switched before the screen is built, so the constructor already finds the
        // Japanese texts.
        Translations::instance().setLocale(AppLocale::ja);
        KeySelection screen({"Right", ""}, {}, paramsFor(1, 0), "qv-kiro", 0);
        QCOMPARE(screen.title(), QString("キーの選択"));
        QCOMPARE(screen.pageTitles().first(), QString("キーボード"));
        QCOMPARE(screen.findChild<QPushButton *>("clear")->text(), QString("クリア"));
    }
};

// The class is declared in a source file, so its moc output has to be included at the end for
// Q_OBJECT to link.
QTEST_MAIN(TestKeySelection)
#include "test_keyselection.moc"
