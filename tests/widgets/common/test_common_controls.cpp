/*
 * Drives the shared screens, dialogs and message widgets, mostly by simulated mouse and key input,
 * and checks the results, texts, colours and geometry that come out. Dialogs and pushed screens
 * answer through coroutine tasks, so a test starts the task, hands it to keepResult(), acts on the
 * widget and then waits for an optional to be filled. That optional tells "not answered yet" from
 * an answer that is itself empty. The language is state shared by the whole program and is put
 * back to English after each test.
 */
#include "ScreenGrab.h"
#include "common/AppFont.h"
#include "common/BaseFrame.h"
#include "common/DialogUtils.h"
#include "common/DialogUtilsGeneral.h"
#include "common/DropdownItem.h"
#include "common/ChevronComboBox.h"
#include "common/GeneralDialog.h"
#include "common/MessageText.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "common/TextEditingDialog.h"
#include "i18n/Translations.h"
#include "settings/MessageLine.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace qv;

namespace {

// A screen whose title follows the catalogue, to see a change of language reach it.
class TitledFrame : public BaseFrame
{
public:
    // Sets the first title. A virtual call in a constructor reaches this class's own version,
    // which is the one needed here; later calls come with a change of language.
    TitledFrame() { retranslate(); }

protected:
    void retranslate() override { setTitle(Translations::text(QStringLiteral("main.selectDevice"))); }
};

// Awaits `task` and keeps its result; a free coroutine, since a capturing lambda's captures
// would be gone once it first suspends.
template<typename T>
QCoro::Task<void> keepResult(std::optional<T> *out, QCoro::Task<T> task)
{
    *out = co_await std::move(task);
}

// Waits up to 2 s for a visible child of type T, searching anew on each try because the dialog may
// not exist yet. After a timeout it returns what the last try found: null, or a dialog that is
// still hidden.
template<typename T>
T *openDialog(QWidget *window)
{
    T *dialog = nullptr;
    QTest::qWaitFor([&] { return (dialog = window->findChild<T *>()) && dialog->isVisible(); }, 2000);
    return dialog;
}

} // namespace

class TestCommonControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each row, even a failed one. Several tests compare English texts and would fail
    // if a Japanese setting were left over.
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    void pushedScreenReturnsItsResult_data()
    {
        QTest::addColumn<bool>("viaBack");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("finish with a value") << false << QVariant(QStringLiteral("L-Shift + a"));
        // Leaving by the back control yields an invalid QVariant, which the caller can tell from a
        // value given to finish().
        QTest::newRow("back control gives nothing") << true << QVariant();
    }

    void pushedScreenReturnsItsResult()
    {
        QFETCH(bool, viaBack);
        QFETCH(QVariant, expected);
        ScreenStack stack;
        stack.resize(800, 600);
        auto *home = new BaseFrame(QStringLiteral("home"), nullptr);
        stack.addWidget(home);
        stack.show();

        auto *child = new BaseFrame(QStringLiteral("child"), nullptr);
        // Turns null once the finished screen is deleted; the last check of the test uses it to
        // prove that a screen taken off the stack does not stay in memory.
        QPointer<BaseFrame> watch(child);
        std::optional<QVariant> result;
        // The task runs at once up to its first suspension, so the very next line finds the child
        // on top without a turn of the event loop.
        auto task = keepResult(&result, stack.push(child));
        QCOMPARE(stack.currentWidget(), child);
        // A widget inside a screen has to find its stack; a frame without content is asked itself.
        QCOMPARE(ScreenStack::of(child->content() ? child->content() : child), &stack);
        if (viaBack)
            QTest::mouseClick(child->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        else
            child->finish(expected);
        // The first result wins, whether it came from the back control or from finish(). This call
        // comes before the event loop turns again, while the child still exists.
        child->finish(QStringLiteral("second call is ignored"));
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 2000);
        QCOMPARE(*result, expected);
        QCOMPARE(stack.currentWidget(), home);
        QTRY_VERIFY(watch.isNull());
    }

    void localeChangeRedrawsOpenScreensAtOnce()
    {
        ScreenStack stack;
        auto *screen = new TitledFrame;
        stack.addWidget(screen);
        stack.show();
        QCOMPARE(screen->title(), QStringLiteral("Select the device."));
        // No turn of the event loop lies between this call and the comparison, so the open screen
        // has to take its new title within setLocale() itself.
        Translations::instance().setLocale(AppLocale::ja);
        QCOMPARE(screen->title(), QStringLiteral("接続するデバイスを選択してください。"));
    }

    // Qt's own texts (the backup's folder dialog, a text field's menu) follow the language too,
    // where the system has Qt's translations; back in English they are English again.
    void qtTextsFollowTheLanguage()
    {
        ScreenStack stack; // installs the locale provider
        const QString lookIn = QStringLiteral("Look in:");
        Translations::instance().setLocale(AppLocale::ja);
        // Kept for the end: whether it has to differ from the English text depends on a
        // translation file that may not be installed.
        const QString japanese = QCoreApplication::translate("QFileDialog", "Look in:");
        QFileDialog dialog(nullptr, QStringLiteral("t"));
        // A native dialog brings its own texts from the system; Qt's widget dialog takes them from
        // the translations under test.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        test::saveGrab(&dialog, QStringLiteral("folder-dialog-ja"));
        Translations::instance().setLocale(AppLocale::en);
        // Holds with or without Qt's Japanese file, so it is checked before the test may be
        // skipped.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
        // Without the file translate() returns its source text, so `japanese` would equal `lookIn`
        // even though the language was switched properly.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
            QSKIP("Qt's Japanese translations are not installed (qt6-translations-l10n)");
        QVERIFY2(japanese != lookIn, qPrintable(japanese));
    }

    // Every program with screens draws with the face compiled into it, in both weights, without
    // the app's start having registered it: a test's text is measured as the app's is.
    void typefaceIsTheCompiledInFace_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("style");
        QTest::newRow("regular") << int(QFont::Normal) << QStringLiteral("Regular");
        QTest::newRow("bold") << int(QFont::Bold) << QStringLiteral("Bold");
    }
    void typefaceIsTheCompiledInFace()
    {
        QFETCH(int, weight);
        QFETCH(QString, style);
        const QFont font = AppFont::font(14, QFont::Weight(weight));
        // QFont repeats the family it was asked for; QFontInfo reports the face that was really
        // matched, so a fallback shows up here.
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("NotoSansJP"));
        QCOMPARE(info.styleName(), style);
        // Kana and a kanji of the tool's own texts are in the cut, not left to a fallback face.
        const QFontMetrics metrics(font);
        QVERIFY(metrics.inFontUcs4(0x3042)); // あ
        QVERIFY(metrics.inFontUcs4(0x9078)); // 選, of "接続するデバイスを選択してください。"
    }

    void frameScrollsBothWaysWithFloatingButton()
    {
        BaseFrame frame(QStringLiteral("t"), nullptr);
        auto *big = new QWidget;
        // Larger than the 800 x 600 frame in both directions, so both bars are needed.
        big->setMinimumSize(2000, 1500);
        frame.setContent(big);
        auto *button = new QPushButton(QStringLiteral("+"));
        button->setFixedSize(56, 56);
        frame.setFloatingButton(button);
        frame.resize(800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QScrollArea *scroll = frame.scrollArea();
        QVERIFY(scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        // A bar can be visible and still have no range; a maximum above zero proves that there is
        // something to scroll.
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        const QRect viewport = scroll->viewport()->geometry();
        QVERIFY(viewport.contains(button->geometry()));
        // Together with the next line this puts the button's lower right corner in the lower right
        // quarter of the view, and leaves its exact margin free.
        QVERIFY(button->geometry().right() > viewport.center().x());
        QVERIFY(button->geometry().bottom() > viewport.center().y());
    }

    // Content that fits shows no scroll bar at all.
    void frameWithoutScrollBarsWhenContentFits()
    {
        BaseFrame frame(QStringLiteral("t"), nullptr);
        auto *small = new QWidget;
        // Well under 800 x 600, so neither direction needs a bar, even with room taken by the
        // frame's own parts.
        small->setMinimumSize(300, 200);
        frame.setContent(small);
        frame.resize(800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(!frame.scrollArea()->horizontalScrollBar()->isVisible());
        QVERIFY(!frame.scrollArea()->verticalScrollBar()->isVisible());
    }

    void dropdownReportsRepickOfTheSameEntry()
    {
        QStringList calls;
        DropdownItem item([&](const QString &key, const QString &entry) { calls << key + u'=' + entry; },
                          QStringLiteral("language"), {QStringLiteral("English"), QStringLiteral("日本語")},
                          QStringLiteral("English"));
        // activated() stands for a pick by the user, which Qt reports even for the entry already
        // shown. Emitting it by hand leaves the box's own index where it was, so a later change of
        // the shown text could come from the item's code alone.
        Q_EMIT item.comboBox()->activated(0);
        Q_EMIT item.comboBox()->activated(0);
        Q_EMIT item.comboBox()->activated(1);
        QCOMPARE(calls, (QStringList{"language=English", "language=English", "language=日本語"}));
        QCOMPARE(item.lastPicked(), QStringLiteral("日本語"));
        // The shown value follows the owner, not the pick.
        QCOMPARE(item.comboBox()->currentText(), QStringLiteral("English"));
        // The owner confirms the pick through setSelected(), and the shown value moves now.
        item.setSelected(QStringLiteral("日本語"));
        QCOMPARE(item.comboBox()->currentText(), QStringLiteral("日本語"));
    }

    void overlayTakesAllInput()
    {
        QWidget window;
        window.resize(400, 300);
        auto *button = new QPushButton(QStringLiteral("under"), &window);
        button->setGeometry(10, 10, 100, 40);
        QSignalSpy clicks(button, &QPushButton::clicked);
        // Made after the button, so it lies above it among the window's children.
        auto *overlay = new OverlayLoading(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Switched to show that the overlay's text stays the same in Japanese.
        Translations::instance().setLocale(AppLocale::ja);

        overlay->setLoading(true);
        test::saveGrab(&window, QStringLiteral("overlay-ja"));
        QCOMPARE(overlay->geometry(), window.rect());
        QCOMPARE(overlay->findChild<TN *>(QStringLiteral("overlayText"))->text(), QStringLiteral("Processing..."));
        // The point (30, 20) lies inside the button, which covers x 10 to 109 and y 10 to 49.
        // childAt() picks the topmost widget there, as a user's click would; a click sent straight
        // to `button` would pass the overlay by.
        QTest::mouseClick(window.childAt(QPoint(30, 20)), Qt::LeftButton);
        QCOMPARE(window.childAt(QPoint(30, 20)), overlay);
        QCOMPARE(clicks.count(), 0);

        overlay->setLoading(false);
        // The same point reaches the button again, which shows that the hidden overlay no longer
        // takes clicks and that the count of 0 above was not a missed aim.
        QTest::mouseClick(window.childAt(QPoint(30, 20)), Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void overlayProgressEndsWithTheOverlay()
    {
        QWidget window;
        window.resize(600, 400);
        auto *overlay = new OverlayLoading(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *bar = overlay->findChild<QProgressBar *>(QStringLiteral("overlayProgress"));
        QVERIFY(bar);

        overlay->setLoading(true);
        // Loading alone shows no bar; setProgress() brings it up, so an operation that reports no
        // count has none.
        QVERIFY(!bar->isVisible());
        overlay->setProgress(12, 216);
        test::saveGrab(&window, QStringLiteral("overlay-progress"));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("12 / 216"));

        // A stale count never shows on the next operation's overlay.
        overlay->setLoading(false);
        overlay->setLoading(true);
        QVERIFY(!bar->isVisible());
    }

    void confirmationAnswers_data()
    {
        QTest::addColumn<QString>("action");
        // Three outcomes: true, false, and an empty optional when the dialog is left without an
        // answer.
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("OK") << "ok" << std::optional<bool>(true);
        QTest::newRow("Cancel") << "cancel" << std::optional<bool>(false);
        QTest::newRow("click outside") << "outside" << std::optional<bool>();
        QTest::newRow("Escape") << "escape" << std::optional<bool>();
        // The question guards a change that cannot be taken back: the key that presses the
        // focused button answers no.
        QTest::newRow("Space at once") << "space" << std::optional<bool>(false);
    }

    void confirmationAnswers()
    {
        QFETCH(QString, action);
        QFETCH(std::optional<bool>, expected);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The outer optional is filled when the dialog has ended, the inner one is its answer. A
        // click outside therefore gives a filled outer optional with an empty one inside, and the
        // has_value() below asks the outer one.
        std::optional<std::optional<bool>> answer;
        auto task = keepResult(&answer, DialogUtilsGeneral::showEditingDialog(&window, QStringLiteral("Delete?")));
        auto *dialog = openDialog<GeneralDialog>(&window);
        QVERIFY(dialog);
        // One row is enough for the picture, taken before the row's action changes anything.
        if (action == u"ok")
            test::saveGrab(&window, QStringLiteral("general-dialog"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        // Space goes to whatever holds the focus rather than to a named button, so the row finds
        // out which button is focused at the start: with the focus on OK the answer would be true.
        // The click at (5, 5) of the dialog widget counts as outside its box.
        if (action == u"ok")
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else if (action == u"cancel")
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (action == u"outside")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        else if (action == u"space")
            QTest::keyClick(window.focusWidget(), Qt::Key_Space);
        else
            QTest::keyClick(dialog->okButton(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 2000);
        QCOMPARE(*answer, expected);
        // findChild() finds hidden children as well, so this passes once the dialog is deleted,
        // not merely hidden.
        QTRY_VERIFY(!window.findChild<GeneralDialog *>());
    }

    // The message line: a failure in the error colour, success in a calm one; a message that
    // stays until dismissed is selectable and has a named close button that takes it away.
    void messageLineShowsToneAndClose()
    {
        QWidget window;
        MessageLine line(&window);
        // The label is made for `line`: the test calls the line and reads the results from the
        // label.
        TN *text = makeMessageText(14, 2, &window, &line);
        window.resize(600, 120);
        text->setGeometry(10, 10, 580, 60);
        window.show();
        // The close button exists from the start and is just hidden, so it can be looked up before
        // a message is shown.
        auto *close = text->findChild<QToolButton *>(QStringLiteral("messageClose"));
        QVERIFY(close);

        line.showFailure(QStringLiteral("Error: failed."));
        QCOMPARE(text->color(), Theme::errorRed);
        QVERIFY(!close->isVisible());
        // Follows a failure directly, so the check also shows that the error colour does not stay
        // behind.
        line.show(QStringLiteral("Saved."));
        QCOMPARE(text->text(), QStringLiteral("Saved."));
        QCOMPARE(text->color(), Theme::calmGreen);
        QCOMPARE(text->textInteractionFlags(), Qt::NoTextInteraction);

        line.showUntilDismissed(QStringLiteral("Saved in /tmp/backup"), MessageLine::Tone::Calm);
        QVERIFY(close->isVisible());
        QCOMPARE(close->accessibleName(), QStringLiteral("Close the message"));
        // Tested with & because other interaction flags may be set beside this one.
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Closing empties the text and hides the button, so the line is back in its state without
        // a message.
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(text->text(), QString());
        QVERIFY(!close->isVisible());
    }

    void textInputAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("typing replaces, Enter") << "enter" << std::optional<QString>(QStringLiteral("mine"));
        QTest::newRow("typing replaces, OK") << "ok" << std::optional<QString>(QStringLiteral("mine"));
        // Cancel gives an empty text in a filled optional, a click outside gives an empty
        // optional, so callers can tell the two apart.
        QTest::newRow("Cancel answers empty") << "cancel" << std::optional<QString>(QStringLiteral(""));
        QTest::newRow("click outside") << "outside" << std::optional<QString>();
    }

    void textInputAnswers()
    {
        QFETCH(QString, action);
        QFETCH(std::optional<QString>, expected);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget gets the keyboard focus in an active window, and the field's focus is waited
        // for below.
        window.activateWindow();
        std::optional<std::optional<QString>> answer;
        auto task = keepResult(&answer, DialogUtils::showEditingDialog(&window, QStringLiteral("Input File name"),
                                                                      QStringLiteral("preset1")));
        auto *dialog = openDialog<TextEditingDialog>(&window);
        QVERIFY(dialog);
        QLineEdit *field = dialog->field();
        // Typing replaces the preset name when the field has the focus and its whole text is
        // selected. Keys sent sooner could be lost or added to it, giving `preset1mine` in place
        // of `mine`.
        QTRY_VERIFY(field->hasFocus());
        QTRY_COMPARE(field->selectedText(), QStringLiteral("preset1"));
        if (action == u"ok")
            test::saveGrab(&window, QStringLiteral("text-dialog"));
        QTest::keyClicks(field, QStringLiteral("mine"));
        QCOMPARE(field->text(), QStringLiteral("mine"));
        if (action == u"enter")
            QTest::keyClick(field, Qt::Key_Return);
        else if (action == u"ok")
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else if (action == u"cancel")
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        // The answer may arrive after a turn of the event loop, so it is awaited before it is
        // read; reading an unfilled optional would be undefined.
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 2000);
        QCOMPARE(*answer, expected);
    }
};

QTEST_MAIN(TestCommonControls)
#include "test_common_controls.moc"
