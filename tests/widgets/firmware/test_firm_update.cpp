// The firmware update screen against the local vendor server and the stand-in tools of its
// updater archive: the download state, the list, Update's outcomes and what the screen shows.
#include "DialogAnswer.h"
#include "IdentificationFixture.h"
#include "ScreenGrab.h"
#include "SimDevice.h"
#include "StandInUpdater.h"

#include "common/BaseFrame.h"
#include "common/GeneralDialog.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "device/FirmwareDownload.h"
#include "firmware/FirmUpdate.h"
#include "firmware/UpdaterTools.h"
#include "i18n/Translations.h"
#include "platform/Delay.h"
#include "settings/MessageLine.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

Q_DECLARE_METATYPE(qv::AppLocale)

namespace {

// The path under which the server offers the archive. The screen fetches it on opening, so a test
// that wants other contents has to replace the file here before it builds its Window.
const QString archivePath = QStringLiteral("/product/updater/updater.zip");

// Leaves a file with placeholder contents, replacing what was there. That is enough where only the
// name matters; tests whose device must run the image write simProgram() over it.
void makeFile(const QString &path)
{
    // Everything before the last slash is the folder: "/a/b/c.hex" gives "/a/b". mkpath also
    // succeeds when the folder is already there.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("image");
}

// What the simulator runs once the stand-in tool wrote an image holding this.
QByteArray simProgram(int version)
{
    // For version 31 this is "qv-sim-firmware version 31" and a line end.
    return "qv-sim-firmware version " + QByteArray::number(version) + "\n";
}

// The screen in a window above a stand-in home screen. The boot port "appears" after the touch.
// Without a port given, a simulated device of the model (running `version`) answers after the
// flash; with `flashable`, the stand-in tools write the image into its program memory, so it
// comes back running what was written (or not at all when that cannot run).
struct Window
{
    // The simulator has to be up before the screen is made, because its port name is only known
    // then and the screen takes the port in its constructor. A version below zero leaves the
    // argument out; a given port means that sim stays null.
    explicit Window(const QString &modelId, QString port = QString(), bool backup = false, int version = -1, bool flashable = false)
    {
        if (port.isEmpty()) {
            QStringList args = version < 0 ? QStringList{} : QStringList{"--version", QString::number(version)};
            if (flashable) {
                const QString memory = programMemory.path() + QStringLiteral("/flash");
                args << QStringLiteral("--firmware") << memory;
                qputenv("QV_STANDIN_DEVICE_FIRMWARE", QFile::encodeName(memory));
            }
            sim = std::make_unique<SimDevice>(modelId, args);
            if (!sim->start())
                qWarning("%s", qPrintable(sim->errorText()));
            port = sim->portName();
        }
        stack.resize(900, 760);
        // Gives the stack a screen to fall back to when the update screen is left by its back
        // button.
        stack.addWidget(new BaseFrame(QStringLiteral("home"), new QWidget));
        screen = new FirmUpdate(port, modelId);
        screen->setBackupBeforeFlash(backup);
        BootPortSeams seams;
        // The boot port is recognised by being new in the list: one port before the touch, two
        // after it. Since touched is never emptied, a second update in the same window sees both
        // ports from the start.
        seams.listPorts = [this] { return touched.isEmpty() ? QStringList{"/dev/ttyACM0"} : QStringList{"/dev/ttyACM0", "/dev/ttyACM1"}; };
        // Only notes the port and reports success, so no command reaches the simulator through the
        // touch. The tests read touched to prove that a device was, or was not, sent to its boot
        // loader.
        seams.touch = [this](QString port) -> QCoro::Task<LinkError> {
            touched << port;
            co_return LinkError::none();
        };
        // Set before the screen is opened, so that no update can start with the real port list or
        // a real touch.
        screen->setBootPortSeams(seams);
        stack.open(screen);
        stack.show();
    }

    QListWidget *list() const { return screen->findChild<QListWidget *>(QStringLiteral("firmwareList")); }
    // Looked up by object name at the time of the call. When a name changes in the screen,
    // findChild gives null here, so the names in the tests have to change with it.
    QPushButton *button(const char *name) const { return screen->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QWidget *widget(const char *name) const { return screen->findChild<QWidget *>(QString::fromLatin1(name)); }
    OverlayLoading *overlay() const { return screen->findChild<OverlayLoading *>(); }
    // Both conditions count: the download that starts on opening must be over, and no update may
    // be running. Tests wait for this before they choose a file or judge the outcome of the
    // download.
    bool ready() const { return !screen->isDownloadingUpdater() && !screen->isBusy(); }
    // Selects as a user would, by a mouse click on the row. The text must match as a whole, and
    // the click goes to the viewport because visualItemRect is given in its coordinates.
    void choose(const QString &name)
    {
        const QList<QListWidgetItem *> items = list()->findItems(name, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(items.first()).center());
    }

    // Presses Update and answers the question before flashing; its text ("" when none came).
    QString update(bool yes = true)
    {
        // The click starts the update and the question is answered on the stack afterwards.
        // Callers check that the returned text is not empty, which proves that the question was
        // really asked before anything was flashed.
        button("updateButton")->click();
        return answerQuestion(&stack, yes);
    }
    QString port() const { return screen->portName(); }

    // Members are destroyed in reverse order, so this folder has to stay above sim: the simulator
    // is gone before its program memory is deleted.
    QTemporaryDir programMemory;
    std::unique_ptr<SimDevice> sim;
    // Ports touched so far, in order. It stands above the stack and so outlives it, which matters
    // because the lambdas given to the screen read it.
    QStringList touched;
    ScreenStack stack;
    FirmUpdate *screen = nullptr;
};

} // namespace

class TestFirmUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and again before each data row, so no row inherits a
    // language, tool mode or request count from the one before. The archive put on the server here
    // is complete; tests of broken archives replace it.
    void init()
    {
        Translations::instance().setLocale(AppLocale::en);
        qunsetenv("QV_STANDIN_MODE");
        qunsetenv("QV_STANDIN_DEVICE_FIRMWARE");
        m_fixture = std::make_unique<IdentificationFixture>();
        QVERIFY(m_fixture->started());
        m_fixture->server.setFile(archivePath, standInUpdaterArchive());
    }
    // A test's Window is a local variable and is already destroyed here, so the server outlives
    // the screen that downloads from it.
    void cleanup() { m_fixture.reset(); }

    // The hidden file and the folder are there to show that the list filters nothing: both must
    // appear beside the image.
    void openingDownloadsTheToolsAndListsEveryEntry()
    {
        makeFile(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex"));
        makeFile(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/.hidden"));
        QDir().mkpath(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/older"));
        // Holds the answer back so that the download state lasts long enough to be checked and
        // grabbed in both languages.
        m_fixture->server.setReplyDelayMs(300);
        Window window(QStringLiteral("qv-kiro"));
        QVERIFY(window.screen->isDownloadingUpdater());
        QVERIFY(window.widget("updaterDownloading")->isVisible());
        QVERIFY(!window.list()->isVisible());
        QVERIFY(window.overlay()->isLoading());
        saveGrab(&window.stack, QStringLiteral("firm_update_downloading_en"));
        // Switched while the download still runs: the text already on the screen has to follow the
        // language without being opened again.
        Translations::instance().setLocale(AppLocale::ja);
        QCOMPARE(window.screen->findChild<TN *>(QStringLiteral("updaterDownloading"))->text(),
                 QStringLiteral("アップデートツールをダウンロードしています。"));
        saveGrab(&window.stack, QStringLiteral("firm_update_downloading_ja"));
        Translations::instance().setLocale(AppLocale::en);

        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        QVERIFY(!window.overlay()->isLoading());
        QVERIFY(window.screen->missingTools().isEmpty());
        QVERIFY(!window.widget("updaterMissing")->isVisible());
        QVERIFY(window.list()->isVisible());
        QStringList listed = window.screen->firmwareFiles();
        // Sorted so that the order in which the folder is read does not matter. The sort goes by
        // character code, so the dot comes first and the capital Q before the small o.
        listed.sort();
        QCOMPARE(listed, (QStringList{".hidden", "QV-Kiro-v31.hex", "older"}));
        QCOMPARE(window.list()->count(), 3);
        // Minus one means that no entry is chosen: the user has to pick the image, even when there
        // is little to choose from.
        QCOMPARE(window.screen->selectedIndex(), -1);
        // One request is enough when the archive is complete; compare
        // missingToolsAreNamedAfterBoundedTries, where the download is repeated.
        QCOMPARE(m_fixture->server.requests().size(), 1);
    }

    // Cancel at the question before flashing: nothing is touched or run.
    void cancelledQuestionRunsNothing()
    {
        makeFile(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex"));
        Window window(QStringLiteral("qv-kiro"));
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.choose(QStringLiteral("QV-Kiro-v31.hex"));
        // No device version was given to the screen, so the question has to say that it is
        // unknown.
        const QString question = window.update(false);
        QVERIFY2(question.contains(Translations::text(QStringLiteral("firm.versionUnknown"))), qPrintable(question));
        // The update goes on for a moment after the dialog is answered. Only when it is no longer
        // busy do the empty lists below prove that nothing was done.
        QTRY_VERIFY(!window.screen->isBusy());
        QVERIFY(window.touched.isEmpty());
        QVERIFY(window.sim->receivedCommands().isEmpty());
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
    }

    // The button is clicked directly instead of through update(), because no question is expected.
    // The message is compared right after the click, so the refusal has to come without waiting.
    void updateWithoutChoiceRunsNothing()
    {
        Window window(QStringLiteral("qv-kiro"));
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.button("updateButton")->click();
        QCOMPARE(window.screen->message(), QStringLiteral("Error: Select target file."));
        QVERIFY(window.touched.isEmpty());
        QVERIFY(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).isEmpty());
    }

    void successfulUpdateShowsCompletionAndFullProgress_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ja") << AppLocale::ja;
    }

    void successfulUpdateShowsCompletionAndFullProgress()
    {
        QFETCH(AppLocale, locale);
        Translations::instance().setLocale(locale);
        const QString image = firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex");
        makeFile(image);
        Window window(QStringLiteral("qv-kiro"), QString(), false, 31);
        window.screen->setDeviceVersion(QStringLiteral("30"));
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.choose(QStringLiteral("QV-Kiro-v31.hex"));
        QCOMPARE(window.screen->selectedIndex(), 0);
        const QString name = QStringLiteral("firm_update_idle_") + Translations::languageCode(locale);
        saveGrab(&window.stack, name);

        // Collects the order of the phases. Empty steps and repeats are dropped, so writing,
        // writing, verifying becomes two entries however often the percentage moves. It has to be
        // connected before Update is pressed, or the first phase could be missed.
        QStringList steps;
        connect(window.screen, &FirmUpdate::progressShown, this, [&](const QString &step) {
            if (!step.isEmpty() && (steps.isEmpty() || steps.last() != step))
                steps << step;
        });
        const QString question = window.update();
        // The user must be able to see what is about to happen: which port, which version is
        // replaced and which file is written.
        for (const QString &part : {window.port(), QStringLiteral("30"), QStringLiteral("QV-Kiro-v31.hex")})
            QVERIFY2(question.contains(part), qPrintable(question));
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 30000);
        QCOMPARE(window.screen->message(), Translations::text(QStringLiteral("firm.completeUpdate")));
        // It stays: a result is not taken away by a timer.
        QVERIFY(window.screen->findChild<MessageLine *>()->staysUntilDismissed());
        QCOMPARE(window.screen->resultLine(), Translations::text(QStringLiteral("firm.nowRuns"), QStringLiteral("31")));
        QCOMPARE(window.screen->deviceVersion(), QStringLiteral("31"));
        const auto text = [](const char *key) { return Translations::text(QString::fromLatin1(key)); };
        QCOMPARE(steps, (QStringList{text("firm.phaseBootLoader"), text("firm.phaseWriting"), text("firm.phaseVerifying"),
                                     text("firm.phaseComingBack")}));
        QVERIFY(!window.overlay()->isLoading());
        QVERIFY(window.widget("toolOutput")->isVisible());
        // These two are the question for the version after the flash. With the backup off and the
        // touch faked, anything more would mean that the screen talked to the device at another
        // time.
        QCOMPARE(window.sim->receivedCommands(), (QStringList{"ready;", "version;"}));
        QCOMPARE(window.touched, QStringList{window.port()});
        // The port that appeared after the touch, not the one the screen was opened with.
        QCOMPARE(window.screen->bootPort(), QStringLiteral("/dev/ttyACM1"));
        const QList<QStringList> calls = recordedCalls(updaterFolder(), QStringLiteral("avrdude"));
        QCOMPARE(calls.size(), 1);
        // The checks go by position in the argument list: 4 is the port and 7 the write order. An
        // argument added earlier in the call shifts both numbers. The ":i" at the end of the write
        // order tells avrdude that the file is Intel hex.
        QCOMPARE(calls.first().value(4), QStringLiteral("-P/dev/ttyACM1"));
        QCOMPARE(calls.first().value(7), QStringLiteral("-Uflash:w:") + image + QStringLiteral(":i"));
        saveGrab(&window.stack, QStringLiteral("firm_update_done_") + Translations::languageCode(locale));
    }

    // A tool that stops partway shows how far it came while it runs, and when it is stopped
    // the failure and its last lines, never "completed".
    void stalledToolShowsProgressThenFailure_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ja") << AppLocale::ja;
    }

    void stalledToolShowsProgressThenFailure()
    {
        QFETCH(AppLocale, locale);
        Translations::instance().setLocale(locale);
        const QString code = Translations::languageCode(locale);
        qputenv("QV_STANDIN_MODE", "slow");
        makeFile(firmwareFolder(QStringLiteral("qv-morv")) + QStringLiteral("/QV-Morv-v12.hex"));
        Window window(QStringLiteral("qv-morv"));
        // Shortens the wait for the stalled tool. It must still leave time for the tool to reach
        // its 40 percent, which is checked below while the update is busy.
        window.screen->setTimeLimitMs(4000);
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.choose(QStringLiteral("QV-Morv-v12.hex"));
        QVERIFY(!window.update().isEmpty());
        // avrdude's own writing bar: 20 of its 50 marks.
        QTRY_COMPARE_WITH_TIMEOUT(window.screen->progressPercent(), 40, 20000);
        QCOMPARE(window.screen->progressStep(), Translations::text(QStringLiteral("firm.phaseWriting")));
        QVERIFY(window.screen->isBusy());
        saveGrab(&window.stack, QStringLiteral("firm_update_progress_") + code);

        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 30000);
        // A tool stopped by the time limit has its own message, different from the one for a tool
        // that ends with an error in the next test.
        QCOMPARE(window.screen->message(), Translations::text(QStringLiteral("firm.toolTimedOut")));
        auto *output = window.screen->findChild<QPlainTextEdit *>(QStringLiteral("toolOutput"));
        QVERIFY(output->isVisible());
        // What the tool printed before it was stopped has to be kept, including the unfinished bar
        // with its 20 marks.
        QVERIFY2(output->toPlainText().contains(QStringLiteral("Writing | ####################")), qPrintable(output->toPlainText()));
        saveGrab(&window.stack, QStringLiteral("firm_update_failure_") + code);
    }

    // Two updates in one window: the first succeeds and finds the boot port, the second fails.
    // This shows that the port is remembered and that an earlier success does not hide a later
    // failure.
    void failingToolIsReportedAndTheBootPortIsKept()
    {
        makeFile(firmwareFolder(QStringLiteral("qv-tarn")) + QStringLiteral("/QV-Tarn-v9.hex"));
        Window window(QStringLiteral("qv-tarn"), QString(), false, 9);
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.choose(QStringLiteral("QV-Tarn-v9.hex"));
        QVERIFY(!window.update().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 30000);
        QCOMPARE(window.screen->message(), QStringLiteral("Update completed.\nBack to home and click reload button."));

        // The second update: the fake port list still holds the boot port, so no new port
        // appears and the one found before is used; this time the tool fails.
        qputenv("QV_STANDIN_MODE", "fail");
        // The file is not chosen again: the selection has to survive the first update, otherwise
        // no question would come.
        QVERIFY(!window.update().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 30000);
        QCOMPARE(window.screen->message(), Translations::text(QStringLiteral("firm.toolFailed")));
        const QList<QStringList> calls = recordedCalls(updaterFolder(), QStringLiteral("avrdude"));
        // The failed run is recorded too, so the last call is the one from the second update.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.last().value(4), QStringLiteral("-P/dev/ttyACM1"));
        QVERIFY(window.screen->findChild<QPlainTextEdit *>(QStringLiteral("toolOutput"))->isVisible());
    }

    // With the system's tools installed the screen fetches nothing, names the tool, its version
    // and where it comes from, and Update runs that tool.
    void systemToolIsNamedAndUsed_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << AppLocale::en << "Update tool: avrdude 7.1 (%1/avrdude), installed on this computer";
        QTest::newRow("ja") << AppLocale::ja << "使用するアップデートツール: avrdude 7.1 (%1/avrdude)(このコンピューターにインストール済み)";
    }

    void systemToolIsNamedAndUsed()
    {
        QFETCH(AppLocale, locale);
        QFETCH(QString, line);
        Translations::instance().setLocale(locale);
        QTemporaryDir system;
        const QString bin = system.path() + QStringLiteral("/bin");
        QVERIFY(installStandInTools(bin));
        // The variable belongs to the whole process, so the old value is put back by the guard,
        // which also runs when a failed check leaves the test early. The guard stands above the
        // window, so the window is destroyed while the variable still points to these tools.
        const QByteArray toolsPath = qgetenv("QV_FLASH_TOOLS_PATH");
        qputenv("QV_FLASH_TOOLS_PATH", QFile::encodeName(bin));
        const auto restore = qScopeGuard([&] { qputenv("QV_FLASH_TOOLS_PATH", toolsPath); });
        makeFile(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex"));
        Window window(QStringLiteral("qv-kiro"), QString(), false, 31);
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        QVERIFY(!window.screen->isDownloadingUpdater());
        auto *info = window.screen->findChild<TN *>(QStringLiteral("flashToolInfo"));
        // Waited for instead of compared at once, because the line need not be complete when the
        // screen is ready. The placeholder in the expected text is filled with the folder of the
        // tools.
        QTRY_COMPARE_WITH_TIMEOUT(info->text(), line.arg(bin), 20000);
        QVERIFY(info->isVisible());
        QVERIFY(!window.widget("updaterMissing")->isVisible());
        QVERIFY(!window.widget("updaterNotRunnable")->isVisible());
        saveGrab(&window.stack, QStringLiteral("firm_update_system_tool_") + Translations::languageCode(locale));

        window.choose(QStringLiteral("QV-Kiro-v31.hex"));
        QVERIFY(!window.update().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 30000);
        QCOMPARE(window.screen->message(), Translations::text(QStringLiteral("firm.completeUpdate")));
        // The calls are looked up in the system folder, not in the updater folder as elsewhere:
        // this shows which copy of the tool ran.
        QCOMPARE(recordedCalls(bin, QStringLiteral("avrdude")).size(), 1);
        // The configuration is expected beside the bin folder: tools in "/x/bin" are given
        // "/x/etc/avrdude.conf".
        QCOMPARE(recordedCalls(bin, QStringLiteral("avrdude")).first().value(0), "-C" + system.path() + "/etc/avrdude.conf");
        // No request at all: with tools installed on the system, opening the screen must not start
        // a download.
        QVERIFY(m_fixture->server.requests().isEmpty());
    }

    // The vendor's tools for another system are refused in one line with the fix; Update then
    // touches nothing.
    void foreignUpdaterToolsAreRefused_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << AppLocale::en
                            << "the updater tools are not built for Linux: install avrdude and dfu-util (sudo apt install avrdude dfu-util)";
        QTest::newRow("ja") << AppLocale::ja
                            << "アップデートツールは Linux 用に作られていません: avrdude と dfu-util をインストールしてください(sudo apt install avrdude dfu-util)";
    }

    void foreignUpdaterToolsAreRefused()
    {
        QFETCH(AppLocale, locale);
        QFETCH(QString, line);
        Translations::instance().setLocale(locale);
        const QByteArray macho = QByteArray::fromHex("cffaedfe0c000001000000000200000011000000");
        // Both tools are present and marked executable, so it is their contents that get them
        // refused, not a missing file or permission.
        m_fixture->server.setFile(archivePath, zipArchive({{QStringLiteral("avrdude"), macho, 0100755},
                                                           {QStringLiteral("dfu-util"), macho, 0100755},
                                                           {QStringLiteral("avrdude.conf"), "# conf\n", 0100644}}));
        makeFile(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex"));
        Window window(QStringLiteral("qv-kiro"));
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        // The archive's dfu-util is just as foreign, yet only avrdude is reported for this model.
        QCOMPARE(window.screen->notRunnableTools(), QStringList{"avrdude"});
        // Foreign tools are not fetched a second time, unlike an archive that lacks a tool.
        QCOMPARE(m_fixture->server.requests().size(), 1);
        auto *refusal = window.screen->findChild<TN *>(QStringLiteral("updaterNotRunnable"));
        QVERIFY(refusal->isVisible());
        QCOMPARE(refusal->text(), line);
        QVERIFY(!window.widget("flashToolInfo")->isVisible());
        saveGrab(&window.stack, QStringLiteral("firm_update_foreign_tools_") + Translations::languageCode(locale));

        window.choose(QStringLiteral("QV-Kiro-v31.hex"));
        // The button is clicked directly because the refusal has to come before any question. The
        // same line is then repeated as the message.
        window.button("updateButton")->click();
        QCOMPARE(window.screen->message(), line);
        QVERIFY(!window.screen->isBusy());
        QVERIFY(window.touched.isEmpty());
    }

    void missingToolsAreNamedAfterBoundedTries()
    {
        m_fixture->server.setFile(archivePath, standInUpdaterArchiveWithout({"dfu-util"}));
        Window window(QStringLiteral("qv-ravo"));
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 30000);
        QCOMPARE(window.screen->missingTools(), QStringList{"dfu-util"});
        // The archive stays incomplete however often it is fetched, so the count shows that the
        // screen gives up at its limit instead of trying without end.
        QCOMPARE(m_fixture->server.requests().size(), MaxUpdaterDownloads);
        auto *missing = window.screen->findChild<TN *>(QStringLiteral("updaterMissing"));
        QVERIFY(missing->isVisible());
        QVERIFY(missing->text().contains(QStringLiteral("dfu-util")));
        QCOMPARE(window.screen->findChild<TN *>(QStringLiteral("updaterFolder"))->text(), updaterFolder());
        // Here the button is off and the reason stands beside it, while with foreign tools it can
        // be pressed and answers with the refusal.
        QVERIFY(!window.button("updateButton")->isEnabled());
        QVERIFY(window.widget("updateOffReason")->isVisible());
        saveGrab(&window.stack, QStringLiteral("firm_update_missing_en"));
        // The screen may be deleted once it is left. The QPointer then turns null, so the
        // comparison below never uses a stale address.
        const QPointer<FirmUpdate> screen(window.screen);
        window.button("backHomeButton")->click();
        QTRY_VERIFY(window.stack.top() != screen.data());
    }

    // Every channel is saved in a dated folder of the preset folder before flashing; after the
    // update the screen names the folder and loads it back on request.
    void backupBeforeFlashingAndLoadBack()
    {
        // A channel dump ends by a quiet pause on the line: real waits here.
        setDelaySource(nullptr);
        // Declared above the window, so the device is still there while the screen is taken down.
        // It runs 31 already, which lets the version check after the flash succeed.
        SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "31"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        makeFile(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex"));
        Window window(QStringLiteral("qv-kiro"), sim.portName(), true);
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.choose(QStringLiteral("QV-Kiro-v31.hex"));
        QVERIFY(!window.update().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 60000);
        QCOMPARE(window.screen->message(), Translations::text(QStringLiteral("firm.completeUpdate")));
        const QString folder = window.screen->backupFolder();
        // The folder is made per model below the preset folder. Only the beginning is compared,
        // since the rest of the name changes from run to run.
        QVERIFY2(folder.startsWith(currentFolderPath() + QStringLiteral("/backup/qv-kiro/backup-")), qPrintable(folder));
        QVERIFY(QFile::exists(folder + QStringLiteral("/manifest.json")));
        QVERIFY(window.widget("backupNote")->isVisible());
        QVERIFY(window.button("restoreBackupButton")->isVisible());
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).size(), 1);
        saveGrab(&window.stack, QStringLiteral("firm_update_backup_en"));

        // Loading back is a second busy phase on the same screen and uses the folder saved above.
        // The message must list both channels, A and B.
        window.button("restoreBackupButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 60000);
        QVERIFY2(window.screen->message().startsWith(QStringLiteral("Restored channels: A, B")), qPrintable(window.screen->message()));
    }

    // A failed backup asks, naming why, whether to flash anyway: no leaves the device as it
    // was; yes flashes it without a backup (and offers none to load back).
    void failedBackupAsksBeforeFlashing_data()
    {
        QTest::addColumn<bool>("flashAnyway");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void failedBackupAsksBeforeFlashing()
    {
        QFETCH(bool, flashAnyway);
        // A channel dump ends by a quiet pause on the line: real waits here.
        setDelaySource(nullptr);
        const QString image = firmwareFolder(QStringLiteral("qv-vell")) + QStringLiteral("/QV-Vell-v6.hex");
        makeFile(image);
        // The placeholder is replaced by a program the simulator can run, because in this test the
        // device really comes back with what was written.
        QFile program(image);
        QVERIFY(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
        program.write(simProgram(6));
        program.close();
        // The backup folder cannot be made (a file stands in its way); the device is healthy.
        makeFile(currentFolderPath() + QStringLiteral("/backup/qv-vell"));
        Window window(QStringLiteral("qv-vell"), QString(), true, 5, true);
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.choose(QStringLiteral("QV-Vell-v6.hex"));
        QVERIFY(!window.update().isEmpty());
        // This is the second question: the one answered in update() came before the backup was
        // tried. The long wait covers the attempt that fails in between.
        GeneralDialog *dialog = openQuestion(&window.stack, 60000);
        QVERIFY(dialog);
        const QString question = questionText(dialog);
        QVERIFY2(question.startsWith(QStringLiteral("The channels could not be saved before the update.")), qPrintable(question));
        // The overlay must be gone while the question is open, or it would lie over the dialog the
        // user has to answer.
        QVERIFY(!window.overlay()->isLoading());
        saveGrab(&window.stack, QStringLiteral("firm_update_backup_failed_en"));
        (flashAnyway ? dialog->okButton() : dialog->cancelButton())->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 60000);
        // Holds for both answers: a failed backup must never be offered for loading back.
        QVERIFY(window.screen->backupFolder().isEmpty());
        QVERIFY(!window.button("restoreBackupButton")->isVisible());
        const QList<QStringList> calls = recordedCalls(updaterFolder(), QStringLiteral("avrdude"));
        // After a no, the device was neither touched nor flashed, and there is no line about a
        // running version.
        if (!flashAnyway) {
            QVERIFY(window.touched.isEmpty());
            QVERIFY(calls.isEmpty());
            QVERIFY(window.screen->resultLine().isEmpty());
            return;
        }
        QCOMPARE(calls.size(), 1);
        QCOMPARE(window.screen->message(), Translations::text(QStringLiteral("firm.completeUpdate")));
        // The simulator was started with 5, so 6 can only come from the image that the tool wrote
        // into its program memory.
        QCOMPARE(window.screen->resultLine(), Translations::text(QStringLiteral("firm.nowRuns"), QStringLiteral("6")));
    }

    // After the flash the device is asked its version: one that does not come back, or comes
    // back with the old version (the tool reached another board), is told so, never "completed".
    void deviceThatDoesNotComeBackIsTold_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<bool>("portGone");
        QTest::addColumn<QString>("grab");
        QTest::addColumn<QString>("message");
        QTest::newRow("old version, en") << AppLocale::en << false << "firm_update_old_version_en"
                                         << "Error: The device came back with firmware version 30, not the one written.\nUnplug it, plug it in again and retry the update.";
        QTest::newRow("old version, ja") << AppLocale::ja << false << "firm_update_old_version_ja"
                                         << "エラー:デバイスは書き込んだものと違うファームウェアのバージョン 30 で戻りました。\nデバイスを抜き差しして、もう一度アップデートしてください。";
        QTest::newRow("not back, en") << AppLocale::en << true << "firm_update_not_back_en"
                                      << "Error: The device did not come back after the update.\nUnplug it, plug it in again and check its version on the home screen.";
        QTest::newRow("not back, ja") << AppLocale::ja << true << "firm_update_not_back_ja"
                                      << "エラー:アップデート後にデバイスが戻りませんでした。\nデバイスを抜き差しして、ホーム画面でバージョンを確認してください。";
    }

    // The tool itself succeeds in all four rows. What differs is the device afterwards: it answers
    // with 30 although the file is v31, or its port does not exist.
    void deviceThatDoesNotComeBackIsTold()
    {
        QFETCH(AppLocale, locale);
        QFETCH(bool, portGone);
        QFETCH(QString, grab);
        QFETCH(QString, message);
        Translations::instance().setLocale(locale);
        QFile image(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex"));
        makeFile(image.fileName());
        QVERIFY(image.open(QIODevice::WriteOnly | QIODevice::Truncate));
        image.write(simProgram(31));
        image.close();
        // The tool never reaches this device: it stays as it was, or is not there at all (a
        // board that answers nothing is still flashed).
        Window window(QStringLiteral("qv-kiro"), portGone ? QStringLiteral("/dev/qv-gone-port") : QString(), false, 30);
        window.screen->setDeviceVersion(QStringLiteral("30"));
        // Keeps the rows with the missing port short, as there the wait for the device runs to its
        // end.
        window.screen->setComeBackMs(3000);
        QTRY_VERIFY_WITH_TIMEOUT(window.ready(), 20000);
        window.choose(QStringLiteral("QV-Kiro-v31.hex"));
        QVERIFY(!window.update().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->isBusy(), 60000);
        QCOMPARE(window.screen->message(), message);
        QVERIFY(window.screen->findChild<MessageLine *>()->staysUntilDismissed());
        QVERIFY(window.screen->resultLine().isEmpty());
        // The tool ran once in either case, so the error comes from the check after the flash and
        // not from a skipped one.
        QCOMPARE(recordedCalls(updaterFolder(), QStringLiteral("avrdude")).size(), 1);
        // With a port given, the window makes no simulator and sim is null, so its commands can
        // only be read in the other rows.
        if (!portGone)
            QCOMPARE(window.sim->receivedCommands(), (QStringList{"ready;", "version;"}));
        window.stack.resize(1200, 720);
        saveGrab(&window.stack, grab);
    }

private:
    // Null until init() and again after cleanup(); the pointer allows a new server and a new
    // request count for every run.
    std::unique_ptr<IdentificationFixture> m_fixture;
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFirmUpdate)
#include "test_firm_update.moc"
