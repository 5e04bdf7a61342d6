// The question before a preset load or a restore: what would change, Load or Cancel, from the
// mouse and from the keyboard, in both languages.
#include "DialogAnswer.h"
#include "SampleKiroChanges.h"
#include "ScreenGrab.h"

#include "device/ChangesDialog.h"
#include "device/ScreenPrompts.h"
#include "i18n/Translations.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

enum class Answer { ClickLoad, ClickCancel, Escape, SpaceOnFocus, TabThenSpace };

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestChangesDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // Cancel has the focus, so a stray Enter never loads; Load is one Tab away.
    void answers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("loads");
        QTest::newRow("Load clicked") << Answer::ClickLoad << true;
        QTest::newRow("Cancel clicked") << Answer::ClickCancel << false;
        QTest::newRow("Escape") << Answer::Escape << false;
        QTest::newRow("Space on the focused button") << Answer::SpaceOnFocus << false;
        QTest::newRow("Tab to Load, Space") << Answer::TabThenSpace << true;
    }
    void answers()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, loads);
        QWidget host;
        host.resize(1200, 720);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ScreenPrompts prompts(&host);
        QCoro::Task<bool> asked = prompts.confirmChanges(QStringLiteral("Load?"), sampleKiroChanges(false));
        auto *dialog = qobject_cast<ChangesDialog *>(openQuestion(&host));
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->cancelButton());
        switch (answer) {
        case Answer::ClickLoad:
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            break;
        case Answer::ClickCancel:
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            break;
        case Answer::Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Answer::SpaceOnFocus:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        case Answer::TabThenSpace:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dialog->okButton());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        }
        QCOMPARE(QCoro::waitFor(std::move(asked)), loads);
    }

    // The lines as the core makes them, a heading per channel where a restore names channels,
    // a channel that could not be read said so; nothing to change is one plain sentence and no
    // list. Every control has a name.
    void shows_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("English") << AppLocale::en;
        QTest::newRow("Japanese") << AppLocale::ja;
    }
    void shows()
    {
        QFETCH(AppLocale, locale);
        Translations::instance().setLocale(locale);
        const QString language = Translations::languageCode(locale);
        QWidget host;
        host.resize(1200, 720);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ScreenPrompts prompts(&host);

        // Channel A changes, B has nothing to change, C could not be read.
        QList<ChannelChanges> restore = sampleKiroChanges(true);
        restore.append({QStringLiteral("C"), true, {}});
        QCoro::Task<bool> asked = prompts.confirmChanges(Translations::text(QStringLiteral("backup.confirmRestore"), QStringLiteral("/home/user/kiro-backup")), restore);
        auto *dialog = qobject_cast<ChangesDialog *>(openQuestion(&host));
        QVERIFY(dialog);
        const QList<ChannelDifference> &differences = restore.first().differences;
        QCOMPARE(differences.size(), 5); // three keys, two settings; the unchanged speed is left out
        // A key that had no assignment reads as such, not as an empty text.
        QCOMPARE(differences.at(2).line(), QStringLiteral("Right: ") + Translations::text(QStringLiteral("diff.noKey"))
                                               + QStringLiteral(" \u2192 L-Shift + Tab"));
        QStringList expected{Translations::text(QStringLiteral("diff.channel"), QStringLiteral("A"))};
        for (const ChannelDifference &difference : differences)
            expected << difference.line();
        expected << Translations::text(QStringLiteral("diff.channel"), QStringLiteral("B")) << Translations::text(QStringLiteral("diff.nothing"))
                 << Translations::text(QStringLiteral("diff.channel"), QStringLiteral("C"))
                 << Translations::text(QStringLiteral("diff.unread"), QStringLiteral("C"));
        QCOMPARE(dialog->lines(), expected);
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("changesList"));
        QVERIFY(list);
        QCOMPARE(list->accessibleName(), Translations::text(QStringLiteral("diff.listName")));
        QCOMPARE(dialog->okButton()->text(), Translations::text(QStringLiteral("diff.load")));
        QVERIFY(!dialog->okButton()->accessibleName().isEmpty());
        QVERIFY(!dialog->cancelButton()->text().isEmpty());
        saveGrab(&host, QStringLiteral("changes-dialog-") + language);
        dialog->cancelButton()->click();
        QCOMPARE(QCoro::waitFor(std::move(asked)), false);

        QCoro::Task<bool> none = prompts.confirmChanges(Translations::text(QStringLiteral("diff.confirmPreset"), QStringLiteral("Game")), {{QString(), false, {}}});
        dialog = qobject_cast<ChangesDialog *>(openQuestion(&host));
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QListWidget *>(QStringLiteral("changesList")));
        auto *sentence = dialog->findChild<TN *>(QStringLiteral("changesNone"));
        QVERIFY(sentence);
        QCOMPARE(sentence->text(), Translations::text(QStringLiteral("diff.nothing")));
        saveGrab(&host, QStringLiteral("changes-dialog-none-") + language);
        dialog->okButton()->click();
        QCOMPARE(QCoro::waitFor(std::move(none)), true);
    }
};

QTEST_MAIN(TestChangesDialog)
#include "test_changes_dialog.moc"
