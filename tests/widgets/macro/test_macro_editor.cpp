// The macro editor screen driven through its widgets: the columns per model, adding a command
// through the key selection screen and the text dialog, the fields, dragging, and a slot write
// with its overlay. Pictures go to QV_GRAB_DIR.
#include "ScreenGrab.h"
#include "SimDevice.h"
#include "common/BaseFrame.h"
#include "common/GeneralDialog.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "common/TextEditingDialog.h"
#include "i18n/Translations.h"
#include "keyselection/KeySelection.h"
#include "macro/MacroEditor.h"
#include "macro/MacroEditorModel.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;

// Lets the test tables below hold an AppLocale column. It stands outside the namespaces because
// the macro specialises a Qt template.
Q_DECLARE_METATYPE(qv::AppLocale)

namespace {

// The editor opened over a plain frame on a real screen stack, so that dialogs, the key selection
// and the way back run as they do for a user. Each test makes its own.
struct Window
{
    // The default port suits tests that never get as far as the device; a test that writes passes
    // the simulator's port instead.
    explicit Window(const QString &model, const QString &port = QStringLiteral("/dev/qv-none"))
    {
        stack.resize(1320, 760);
        stack.addWidget(new BaseFrame(QStringLiteral("below"), new QWidget));
        screen = new MacroEditor(port, model);
        stack.open(screen);
        stack.show();
    }
    // The locale is shared by the whole process. Resetting it here also covers a test that a
    // failed check ends early; otherwise the next one would look for English entries such as
    // "Write Key" in a Japanese list.
    ~Window() { Translations::instance().setLocale(AppLocale::en); }

    // Looks below the editor only and gives null when nothing matches, which the slot count check
    // relies on. Dialogs are looked up from the stack, through dialog().
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        return screen->findChild<T *>(name);
    }
    QListWidget *list(const char *name) const { return find<QListWidget>(QString::fromLatin1(name)); }
    // The name must belong to a TN on the screen, since the result is used without a check.
    QString text(const char *name) const { return find<TN>(QString::fromLatin1(name))->text(); }
    void doubleClick(const char *listName, const QString &entry) const
    {
        QListWidget *l = list(listName);
        const QList<QListWidgetItem *> items = l->findItems(entry, Qt::MatchExactly);
        // A failed check returns from this helper only: the test is marked as failed, but its next
        // lines still run.
        QVERIFY2(!items.isEmpty(), qPrintable(entry));
        // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to
        // the list itself.
        const QPoint at = l->visualItemRect(items.first()).center();
        // A double click as the system delivers it: press, release, then the second press.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }
    // Waits up to 3 s with the event loop turning, as the dialog may open only after the click
    // that asks for it has returned.
    template<typename T>
    T *dialog() const
    {
        T *found = nullptr;
        const bool shown = QTest::qWaitFor([&] { return (found = stack.findChild<T *>()) && found->isVisible(); }, 3000);
        // After a timeout, found may still point to a dialog that exists but is hidden, so it
        // counts only if the wait succeeded.
        return shown ? found : nullptr;
    }
    // Fills in and confirms the text dialog that an earlier double click asked for. The answer
    // replaces whatever the field held.
    void answerText(const QString &answer) const
    {
        auto *d = dialog<TextEditingDialog>();
        QVERIFY(d);
        d->field()->setText(answer);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    }

    ScreenStack stack;
    // Turns null when the stack deletes the closed screen, so a test can ask about it afterwards.
    QPointer<MacroEditor> screen;
};

} // namespace

// The tests do not depend on each other: each builds its own Window, and the emptied macro folder
// lets the slot write expect exactly one file in the list.
class TestMacroEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test starts with an empty macro folder.
    void init() { QDir(currentFolderPath() + "/macro").removeRecursively(); }

    void columnsOfEachModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<bool>("releaseWait");
        // The slot count and the release wait field go with the model and not with the language,
        // so both languages repeat the same figures.
        QTest::newRow("kiro, English") << "qv-kiro" << AppLocale::en << 12 << true;
        QTest::newRow("kiro, Japanese") << "qv-kiro" << AppLocale::ja << 12 << true;
        QTest::newRow("ravo, English") << "qv-ravo" << AppLocale::en << 60 << false;
        QTest::newRow("ravo, Japanese") << "qv-ravo" << AppLocale::ja << 60 << false;
    }
    void columnsOfEachModel()
    {
        QFETCH(QString, model);
        QFETCH(AppLocale, locale);
        QFETCH(int, slotCount);
        QFETCH(bool, releaseWait);
        Window w(model);
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        // The language changes while the screen is already open, so the title and the command
        // count below also show that it translates itself again.
        Translations::instance().setLocale(locale);
        QCOMPARE(w.screen->title(), Translations::text("macro.title"));
        QCOMPARE(w.list("kindList")->count(), 6);
        // The last slot exists and the one after it does not, which pins the count: for 12,
        // slot_12 is found and slot_13 is null.
        QVERIFY(w.find<QPushButton>(QString("slot_%1").arg(slotCount)));
        QVERIFY(!w.find<QPushButton>(QString("slot_%1").arg(slotCount + 1)));
        // Rows of ten: 11 starts the second row under 1.
        auto *first = w.find<QPushButton>("slot_1");
        auto *eleventh = w.find<QPushButton>("slot_11");
        QCOMPARE(eleventh->x(), first->x());
        QVERIFY(eleventh->y() > first->y());
        // The field must exist on every model, because it is used unchecked; a model without a
        // release wait only hides it.
        QCOMPARE(w.find<QLineEdit>("releaseWaitField")->isVisibleTo(w.screen), releaseWait);
        QCOMPARE(w.find<QLineEdit>("iterationField")->text(), QString("1"));
        QCOMPARE(w.text("commandCount"), Translations::text("macro.commandCount", 0));
        // mid(3) drops the "qv-" prefix, so "qv-kiro" gives a picture name starting with
        // "macro-editor-kiro-".
        test::saveGrab(&w.stack, QString("macro-editor-%1-%2").arg(model.mid(3), Translations::languageCode(locale)));
    }

    // At the window's smallest size the four columns need no sideways scrolling, and every text
    // keeps to its own lines (Japanese runs longer).
    void fitsTheSmallestWindow_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("kiro, English") << "qv-kiro" << AppLocale::en;
        QTest::newRow("kiro, Japanese") << "qv-kiro" << AppLocale::ja;
        QTest::newRow("ravo, Japanese") << "qv-ravo" << AppLocale::ja;
    }
    void fitsTheSmallestWindow()
    {
        QFETCH(QString, model);
        QFETCH(AppLocale, locale);
        Window w(model);
        // Overrides the larger size set by Window before anything is measured.
        w.stack.resize(1200, 720);
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        Translations::instance().setLocale(locale);
        test::saveGrab(&w.stack, QString("macro-editor-smallest-%1-%2").arg(model.mid(3), Translations::languageCode(locale)));
        // New texts only post their layout requests. Delivering them now makes the widths below
        // those of the chosen language.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A scroll bar whose maximum is 0 has nowhere to go: the content is no wider than the
        // view.
        QCOMPARE(w.screen->scrollArea()->horizontalScrollBar()->maximum(), 0);
        const QList<TN *> texts = w.screen->content()->findChildren<TN *>();
        for (TN *text : texts) {
            // Hidden texts are left out, as the layout gives them no width to compare with.
            if (!text->isVisibleTo(w.screen))
                continue;
            // horizontalAdvance measures one run of text, so a text with line breaks is checked
            // line by line; the widest line decides.
            for (const QString &line : text->text().split(u'\n'))
                QVERIFY2(text->fontMetrics().horizontalAdvance(line) <= text->contentsRect().width(),
                         qPrintable(line));
        }
    }

    void addingThroughKeySelectionAndDialogs()
    {
        Window w("qv-kiro");
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        w.doubleClick("kindList", "Write Key");
        KeySelection *keys = nullptr;
        // The key selection opens as a screen on the stack and not as a dialog, so the wait is for
        // the current widget.
        QVERIFY(QTest::qWaitFor([&] { return (keys = qobject_cast<KeySelection *>(w.stack.currentWidget())); }, 3000));
        QCOMPARE(keys->caption(), QString(" : "));
        keys->setKey("a");
        QTest::mouseClick(keys->findChild<QPushButton *>("ok"), Qt::LeftButton);
        QTRY_COMPARE(w.screen->editor()->commands(), QStringList{"Write Key => a"});

        w.doubleClick("kindList", "Wait msec");
        w.answerText("1000");
        QTRY_COMPARE(w.list("commandList")->count(), 2);
        // The new command is placed relative to the selected row: with row 0 current and "Above"
        // picked, Macro.12 lands before "Write Key => a".
        w.list("commandList")->setCurrentRow(0);
        w.screen->editor()->changeAddPosition("Above"); // what picking it in the drop-down does
        w.doubleClick("kindList", "Macro");
        w.answerText("12");
        QTRY_COMPARE(w.screen->editor()->commands(),
                     QStringList({"Macro => Macro.12", "Write Key => a", "Wait msec => 1000"}));
        QCOMPARE(w.text("commandCount"), Translations::text("macro.commandCount", 3));
        test::saveGrab(&w.stack, "macro-editor-commands");

        // Dropped before row 3: the first command goes last.
        w.list("commandList")->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3);
        // Moving the row in the list's model must reorder the editor's own commands too; the list
        // entry is compared separately below.
        QTRY_COMPARE(w.screen->editor()->commands(),
                     QStringList({"Write Key => a", "Wait msec => 1000", "Macro => Macro.12"}));
        QCOMPARE(w.list("commandList")->item(2)->text(), QString("Macro => Macro.12"));

        // After the move, row 1 is "Wait msec => 1000", so the deletion must leave the first and
        // the last command.
        w.list("commandList")->setCurrentRow(1);
        QTest::mouseClick(w.find<QPushButton>("deleteCommandButton"), Qt::LeftButton);
        // Deleting asks first; the command goes only once the question is confirmed.
        auto *confirm = w.dialog<GeneralDialog>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        QTRY_COMPARE(w.screen->editor()->commands(), QStringList({"Write Key => a", "Macro => Macro.12"}));
    }

    void numberFieldsCheckAsTyped()
    {
        Window w("qv-kiro");
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        Translations::instance().setLocale(AppLocale::ja);
        auto *iteration = w.find<QLineEdit>("iterationField");
        // The field starts with "1", which has to go before the typing so that "x" stands alone.
        iteration->clear();
        QTest::keyClicks(iteration, "x");
        QVERIFY(w.find<TN>("iterationError")->isVisible());
        // Spelled out instead of looked up, so a message still in English would fail here.
        QCOMPARE(w.text("iterationError"), QStringLiteral("数値を入力して下さい。")); // in the chosen language
        auto *wait = w.find<QLineEdit>("releaseWaitField");
        wait->selectAll();
        // An empty field is an error as well. It is emptied by a key press because
        // QLineEdit::clear() emits no textEdited.
        QTest::keyClick(wait, Qt::Key_Backspace);
        QVERIFY(w.find<TN>("releaseWaitError")->isVisible());
        QCOMPARE(w.text("releaseWaitError"), Translations::text("macro.enterNumber"));
        test::saveGrab(&w.stack, "macro-editor-field-errors-ja");
        iteration->clear();
        QTest::keyClicks(iteration, "0");
        QTest::keyClicks(wait, "300"); // outside the limits, taken as typed
        // Zero is a number, so it is accepted and takes the earlier error away; only text that is
        // not a number is refused.
        QCOMPARE(w.screen->editor()->iteration(), 0);
        QCOMPARE(w.screen->editor()->writeKeyWait(), 300);
        QVERIFY(!w.find<TN>("iterationError")->isVisible());
    }

    void slotWriteShowsProgressThenItsMessage()
    {
        test::SimDevice sim("qv-ravo");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window w("qv-ravo", sim.portName());
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        w.doubleClick("kindList", "Wait sec");
        w.answerText("2");
        QTRY_COMPARE(w.list("commandList")->count(), 1);
        QTest::mouseClick(w.find<QPushButton>("slot_3"), Qt::LeftButton);
        auto *overlay = w.screen->findChild<OverlayLoading *>();
        QTRY_VERIFY(overlay->isLoading());
        auto *bar = overlay->findChild<QProgressBar *>();
        // A value of at least 2 shows that the bar has moved while the write is under way, so the
        // picture is not of an empty bar.
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->value() >= 2, 10000);
        test::saveGrab(&w.stack, "macro-editor-writing");
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isLoading(), 20000);
        QCOMPARE(w.text("messageLine"), Translations::text("macro.written"));
        QCOMPARE(w.list("fileList")->count(), 1);
        // A successful write also adds a file entry named after the slot in two digits: slot 3
        // gives "03".
        QCOMPARE(w.list("fileList")->item(0)->text(), QString("03"));
        // The device check's "ready;", then the slot.
        QCOMPARE(sim.receivedCommands(), QStringList({"ready;", "31001;", "31011;", "31035;", "31042;", "3105001;", "3106000;"}));
        test::saveGrab(&w.stack, "macro-editor-written");
    }

    void refusedWriteLeavesNoOverlay()
    {
        Window w("qv-kiro");
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        QTest::mouseClick(w.find<QPushButton>("slot_1"), Qt::LeftButton);
        // With no commands added, the write is refused. Waiting for the message first makes sure
        // the overlay is checked after the refusal.
        QTRY_COMPARE(w.text("messageLine"), Translations::text("macro.errCommand"));
        // The overlay object exists even when nothing is loading, so it is its state that is
        // checked and not its presence.
        QVERIFY(!w.screen->findChild<OverlayLoading *>()->isLoading());
    }

    void backHomeReturnsToTheScreenBelow()
    {
        Window w("qv-vell");
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        QTest::mouseClick(w.find<QPushButton>("backHomeButton"), Qt::LeftButton);
        // The closed screen may be deleted already or only hidden; the null test comes first so
        // that a deleted one is not touched.
        QTRY_VERIFY(w.screen.isNull() || !w.screen->isVisible());
        QCOMPARE(qobject_cast<BaseFrame *>(w.stack.currentWidget())->title(), QString("below"));
    }
};

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestMacroEditor)
#include "test_macro_editor.moc"
