// The app in a Wayland session (a headless Weston started by on-weston.sh), through Qt's Wayland
// platform: a simulated keypad's card opens its settings screen, the dialogs come up as windows
// of the session and go away, and the window closes cleanly.
#include "IdentificationFixture.h"
#include "RunTask.h"
#include "SimDevice.h"
#include "common/GeneralDialog.h"
#include "common/ScreenStack.h"
#include "device/DeviceSetting.h"
#include "device/ScreenPrompts.h"
#include "home/DeviceCheck.h"
#include "home/ExampleApp.h"
#include "i18n/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace qv;
using qv::test::SimDevice;

namespace {

QFileDialog *shownFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT
    std::unique_ptr<qv::test::IdentificationFixture> m_fixture;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        Translations::instance().setLocale(AppLocale::en);
    }

    void init()
    {
        m_fixture = std::make_unique<qv::test::IdentificationFixture>();
        QVERIFY(m_fixture->started());
        m_fixture->server.setModelLatestVersion(QStringLiteral("qv-kiro"), 31);
    }

    void cleanup() { m_fixture.reset(); }

    void settingsScreenAndDialogs()
    {
        SimDevice kiro(QStringLiteral("qv-kiro"), {"--version", "31"});
        QVERIFY2(kiro.start(), qPrintable(kiro.errorText()));
        // As the app starts: its desktop entry names the window, and the window has the app icon.
        QGuiApplication::setDesktopFileName(QStringLiteral(QV_APP_ID));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/asset/img/app-icon.png")));
        QVERIFY(!QApplication::windowIcon().isNull());

        auto stack = std::make_unique<ScreenStack>();
        stack->resize(1200, 720);
        const QString port = kiro.portName();
        auto *home = new ExampleApp([port] { return QList<PortInfo>{PortInfo{port, QStringLiteral("Arduino LLC"), QString(), true}}; });
        stack->addWidget(home);
        stack->show();
        QVERIFY(QTest::qWaitForWindowExposed(stack.get()));
        QTRY_COMPARE_WITH_TIMEOUT(home->cards().size(), 1, 10000);
        auto *card = qobject_cast<DeviceCheck *>(home->cards().first());
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(!card->isRunning(), 30000);
        QCOMPARE(kiro.receivedCommands().first(), QStringLiteral("ready;"));

        // The card opens the settings screen.
        QTest::mouseClick(card, Qt::LeftButton);
        auto *screen = qobject_cast<DeviceSetting *>(stack->top());
        QVERIFY(screen);
        QCOMPARE(screen->title(), QStringLiteral("QV-KIRO"));
        QVERIFY(screen->isVisible());

        // A question inside the window, answered by its cancel button.
        ScreenPrompts prompts(screen);
        bool asked = false;
        std::optional<bool> answer;
        auto confirm = [&]() -> QCoro::Task<void> {
            answer = co_await prompts.confirm(QStringLiteral("Go on?"));
            asked = true;
        };
        auto confirming = confirm();
        GeneralDialog *question = nullptr;
        QTRY_VERIFY((question = stack->findChild<GeneralDialog *>()) && question->isVisible());
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(asked);
        QCOMPARE(answer, std::optional<bool>(false));

        // A window of its own: the folder dialog, shown by the compositor and closed by Escape.
        bool chosen = false;
        std::optional<QString> folder = QStringLiteral("unset");
        auto choose = [&]() -> QCoro::Task<void> {
            folder = co_await prompts.chooseFolder(SettingsPrompts::FolderUse::ExistingBackup, QDir::tempPath());
            chosen = true;
        };
        auto choosing = choose();
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownFileDialog()));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), stack->windowHandle());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(chosen);
        QCOMPARE(folder, std::nullopt);

        // Closing the window ends the session's surface cleanly.
        QVERIFY(stack->close());
        QTRY_VERIFY(!stack->isVisible());
        stack.reset();
    }

    // The app itself: started in the session with a keypad, it draws its window, saves a picture
    // of it and ends with status 0.
    void appStartsAndEnds()
    {
        SimDevice kiro(QStringLiteral("qv-kiro"), {"--version", "31"});
        QVERIFY2(kiro.start(), qPrintable(kiro.errorText()));
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("wayland.png"));
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_EXTRA_PORTS"), kiro.portName());
        env.insert(QStringLiteral("QV_SCREENSHOT"), picture);
        env.insert(QStringLiteral("QV_SCREENSHOT_DELAY"), QStringLiteral("0"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(QV_APP_BINARY), QStringList());
        QVERIFY(app.waitForFinished(120000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QImage image(picture);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 800);
    }
};

QTEST_MAIN(TestWayland)
#include "test_wayland.moc"
