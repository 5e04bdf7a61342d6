/*
 * Tests ExampleApp, the home screen, without real devices. The screen is given two functions, one
 * that lists ports and one that makes a card for a port, and the tests pass in fixed lists and
 * FakeCard objects whose end they signal themselves. That lets them check step by step when cards,
 * the loading overlay and the no-device line appear. The tool version check runs against a small
 * local HTTP server, and links go to a replaced URL opener. Locale, settings and URL opener are
 * shared by the whole process, so init() and cleanup() reset them around each test.
 */
#include "RecordingDelaySource.h"
#include "ScreenGrab.h"
#include "common/BaseFrame.h"
#include "common/DropdownItem.h"
#include "common/ChevronComboBox.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "home/ExampleApp.h"
#include "home/LinkButton.h"
#include "home/QvLogo.h"
#include "home/WindowSetup.h"
#include "i18n/Translations.h"
#include "platform/WebAccess.h"
#include "record/PointerEdit.h"

#include "PrivatePreferences.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

using namespace qv;

// Stands in for an identification card: ends its run when the test says so.
class FakeCard : public QWidget
{
    Q_OBJECT
public:
    // The port name becomes the object name, so a test can read back which port the card was made
    // for.
    explicit FakeCard(const QString &port) { setObjectName(port); }
Q_SIGNALS:
    void loadingFinished();
};

namespace {

// The last field is true only when the manufacturer contains "Arduino" with that exact case:
// "Arduino LLC" gives true, "arduino" and an empty name give false.
PortInfo port(const QString &name, const QString &manufacturer)
{
    return PortInfo{name, manufacturer, {}, manufacturer.contains(QLatin1String("Arduino"))};
}

// Serves the tool update file with `body` on 127.0.0.1.
class UpdateServer : public QTcpServer
{
public:
    // The server lives in the test's own thread, so it answers only while the event loop runs, for
    // instance inside QTRY_VERIFY. The body is copied into the handlers and need not outlive the
    // call.
    explicit UpdateServer(const QByteArray &body)
    {
        connect(this, &QTcpServer::newConnection, this, [this, body] {
            // One newConnection signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The request is not parsed: whatever path is asked for, the reply is the same
                // file.
                connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes have been written, so the reply is not
                    // cut short.
                    socket->disconnectFromHost();
                });
            }
        });
        // Without a port argument the system picks a free one, which the test reads from
        // serverPort().
        listen(QHostAddress::LocalHost);
    }
};

// The home screen in a stack, with a fixed port list. Each enumeration returns the same ports, and
// each card the screen asks for is noted in made.
struct Home
{
    explicit Home(QList<PortInfo> ports)
    {
        stack.resize(1200, 720);
        // The card maker holds this and appends to made. Creating the screen in the constructor
        // body, when all members exist, lets it ask for cards straight away.
        app = new ExampleApp([ports] { return ports; }, [this](const QString &name) {
            auto *card = new FakeCard(name);
            made << card;
            return card;
        });
        stack.addWidget(app);
        stack.show();
    }

    ScreenStack stack;
    ExampleApp *app;
    // Grows with each card made and never shrinks. When a card is deleted its entry turns null, so
    // the list tells both how many were made and which are still alive.
    QList<QPointer<FakeCard>> made;

    OverlayLoading *overlay() const { return app->findChild<OverlayLoading *>(); }
    TN *text(const char *name) const { return app->findChild<TN *>(QLatin1String(name)); }
};

} // namespace

// Tests of the home screen. Except where a test needs special start conditions, each builds a
// Home, acts on it and reads widgets found by type or object name.
class TestHomeScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Preferences of this run only, never the user's and never another run's.
        QVERIFY(m_settingsDir.isValid());
        qv::test::usePrivatePreferences(m_settingsDir.path(), QStringLiteral("test_home_screen"));
    }

    // Runs before each test and data row, so a language saved by one test cannot change the start
    // of the next.
    void init() { QSettings().clear(); }
    void cleanup()
    {
        Translations::instance().setLocale(AppLocale::en);
        // Drops the opener set by linkButtonsOpenTheBrowser(), which refers to that test's local
        // variables and must not outlive it.
        setUrlOpener({});
    }

    // The round refresh button is a picture: its name and tooltip say what it does, in the
    // language shown.
    void refreshButtonIsNamed()
    {
        Home home({});
        auto *refresh = home.app->findChild<QAbstractButton *>(QStringLiteral("refreshButton"));
        QVERIFY(refresh);
        QCOMPARE(refresh->accessibleName(), QStringLiteral("Search for devices again"));
        QCOMPARE(refresh->toolTip(), refresh->accessibleName());
        Translations::instance().setLocale(AppLocale::ja);
        // The new language may reach the button only after events have run, so the name is polled;
        // the tooltip must then have changed with it.
        QTRY_COMPARE(refresh->accessibleName(), QStringLiteral("デバイスを再検索"));
        QCOMPARE(refresh->toolTip(), refresh->accessibleName());
    }

    // The frame is 1200 x 720 times the scale, centred on the screen, with the scale capped at 2.
    // Scale 1.5 gives 1800 x 1080, so x is (1920 - 1800) / 2 = 60 and y is 0. At scale 2 the frame
    // is larger than the screen, so x is (1920 - 2400) / 2 = -240 and y is -180.
    void windowFrame_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1920, 1080);
        QTest::newRow("scale 1") << 1.0 << QRect(360, 180, 1200, 720);
        QTest::newRow("scale 2 is the maximum") << 2.0 << QRect(-240, -180, 2400, 1440);
        QTest::newRow("scale 3 stays at the maximum") << 3.0 << QRect(-240, -180, 2400, 1440);
        QTest::newRow("scale 1.5") << 1.5 << QRect(60, 0, 1800, 1080);
    }

    void windowFrame()
    {
        QFETCH(qreal, scale);
        QFETCH(QRect, expected);
        QCOMPARE(WindowSetup::frameFor(QRect(0, 0, 1920, 1080), scale), expected);

        QWidget window;
        // Standard output is for results; the window's set-up prints nothing there.
        QTemporaryFile captured;
        QVERIFY(captured.open());
        // Sends out what stdio still holds, so earlier test results go to the real output and not
        // into the temporary file.
        std::fflush(stdout);
        const int savedOut = ::dup(STDOUT_FILENO);
        ::dup2(captured.handle(), STDOUT_FILENO);
        WindowSetup::setupWindow(&window, scale);
        std::fflush(stdout);
        ::dup2(savedOut, STDOUT_FILENO);
        ::close(savedOut);
        QCOMPARE(captured.readAll(), QByteArray());
        QCOMPARE(window.windowTitle(), QStringLiteral("QV-Device Key Setting Tool"));
        QCOMPARE(window.minimumSize(), QSize(1200, 720));
        QCOMPARE(window.maximumSize(), QSize(2400, 1440));
        QCOMPARE(window.size(), expected.size());
        // The real screen need not be 1920 x 1080, so only the size is compared with the row; the
        // position is checked as being centred on whatever screen the window is on.
        QCOMPARE(window.geometry().center(), window.screen()->geometry().center());
    }

    void logoOpensRecordEditorFromTheTenthTap()
    {
        Home home({port("/dev/ttyS0", {}), port("/dev/ttyACM0", "Arduino LLC")});
        auto *logo = home.app->findChild<QvLogo *>();
        for (int i = 0; i < 9; ++i)
            QTest::mouseClick(logo, Qt::LeftButton);
        // One entry is the home screen alone: nine taps open nothing.
        QCOMPARE(home.stack.count(), 1);
        QTest::mouseClick(logo, Qt::LeftButton);
        QCOMPARE(home.stack.count(), 2);
        auto *editor = qobject_cast<PointerEdit *>(home.stack.currentWidget());
        QVERIFY(editor);
        QCOMPARE(editor->title(), QStringLiteral("Record Modification"));
        // The editor's ports come from the home screen's enumeration.
        QCOMPARE(editor->arduinoPorts(), QStringList{"/dev/ttyACM0"});
        editor->finish();
        QTRY_COMPARE(home.stack.count(), 1);
        // The count does not start again after the editor closes, so a single further tap, the
        // eleventh, opens it once more.
        QTest::mouseClick(logo, Qt::LeftButton);
        QCOMPARE(home.stack.count(), 2);
    }

    // Both ports are listed, but neither is a candidate: one has no manufacturer, the other has it
    // in lower case, which port() does not mark. With no card to wait for, the overlay must be off
    // as well.
    void noCandidateShowsTheLine()
    {
        Home home({port("/dev/ttyS0", {}), port("/dev/ttyUSB0", "arduino")});
        QCOMPARE(home.app->portNames(), (QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}));
        QVERIFY(!home.app->deviceFound());
        QVERIFY(home.made.isEmpty());
        QVERIFY(!home.overlay()->isVisible());
        QVERIFY(home.text("noDevice")->isVisible());
        QCOMPARE(home.text("noDevice")->text(), QStringLiteral("No device was found."));
        test::saveGrab(&home.stack, QStringLiteral("home-no-device"));
    }

    void cardsForCandidatesOverlayUntilTheFirstEnds()
    {
        Home home({port("/dev/ttyS0", {}), port("/dev/ttyACM0", "Arduino LLC"), port("/dev/ttyACM1", "Arduino SA")});
        // Three ports give two cards, in the order of the enumeration.
        QCOMPARE(home.made.size(), 2);
        QCOMPARE(home.made.at(0)->objectName(), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(home.made.at(1)->objectName(), QStringLiteral("/dev/ttyACM1"));
        QVERIFY(!home.text("noDevice")->isVisible());
        QVERIFY(home.overlay()->isVisible());
        // The overlay lies over everything, the floating refresh button included.
        auto *refresh = home.app->findChild<QAbstractButton *>(QStringLiteral("refreshButton"));
        // childAt() returns the topmost widget at that point, so getting the overlay at the
        // button's centre shows that the button is covered.
        QCOMPARE(home.stack.childAt(refresh->mapTo(&home.stack, refresh->rect().center())), home.overlay());
        // The second card ends first here: any card that finishes removes the overlay, not just
        // the one at the top.
        Q_EMIT home.made.at(1)->loadingFinished();
        QVERIFY(!home.overlay()->isVisible());
    }

    void startChecksWaitForTheFirstPaint()
    {
        // Counts how often the screen asks for the ports, which shows when the checks start.
        int listed = 0;
        ScreenStack stack;
        stack.resize(1200, 720);
        auto *app = new ExampleApp(
            [&listed] {
                ++listed;
                return QList<PortInfo>{port("/dev/ttyACM0", "Arduino LLC")};
            },
            [](const QString &name) { return new FakeCard(name); }, nullptr, ExampleApp::ChecksStart::AfterFirstPaint);
        stack.addWidget(app);
        QCOMPARE(listed, 0);
        QVERIFY(app->isLoading()); // drawn under the overlay, never with the no-device line
        // The stack is not shown yet, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the line would appear.
        QVERIFY(!app->findChild<TN *>(QStringLiteral("noDevice"))->isVisibleTo(app));
        stack.show();
        QTRY_COMPARE(listed, 1);
        QCOMPARE(app->cards().size(), 1);
        QVERIFY(app->isLoading()); // until the card has finished
        stack.repaint();
        // Runs whatever the second paint may have queued, so a delayed second start would show up
        // in the count.
        QCoreApplication::processEvents();
        QCOMPARE(listed, 1); // later paints start nothing
    }

    void refreshDropsCardsAndEnumeratesAgain()
    {
        // Created before the refresh so that the wait it asks for is recorded.
        test::RecordingDelaySource delays;
        Home home({port("/dev/ttyACM0", "Arduino LLC")});
        QPointer<FakeCard> first = home.made.at(0);
        Q_EMIT first->loadingFinished();
        QVERIFY(!home.app->isLoading());

        auto task = home.app->refresh();
        QVERIFY(first.isNull()); // dropped at once: it can reach neither the screen nor its port
        QVERIFY(home.app->isLoading());
        QVERIFY(home.app->portNames().isEmpty());
        // The dropped card still has its entry in made, so two means the old card and one new one.
        QTRY_COMPARE(home.made.size(), 2);
        // Exactly one wait of 1000 lies between dropping the cards and listing the ports again.
        QCOMPARE(delays.waits, (QList<int>{1000}));
        QCOMPARE(home.app->cards().size(), 1);
        QVERIFY(home.app->isLoading());
        Q_EMIT home.made.at(1)->loadingFinished();
        QVERIFY(!home.app->isLoading());
    }

    void languageChoiceRedrawsAndIsRestored()
    {
        {
            Home home({});
            QCOMPARE(home.app->title(), QStringLiteral("Select the device."));
            auto *dropdown = home.app->findChild<DropdownItem *>(QStringLiteral("dropdown_language"));
            // Setting the index from code does not send activated(), so the signal is emitted
            // directly to act as a user's choice.
            Q_EMIT dropdown->comboBox()->activated(1);
            QCOMPARE(home.app->title(), QStringLiteral("接続するデバイスを選択してください。"));
            QCOMPARE(home.text("noDevice")->text(), QStringLiteral("デバイスが接続されていません。"));
            QCOMPARE(dropdown->comboBox()->currentText(), QStringLiteral("日本語"));
            QCOMPARE(QSettings().value(QStringLiteral("language")).toInt(), 1);
            test::saveGrab(&home.stack, QStringLiteral("home-ja"));
        }
        // The locale outlives the first Home. Setting it back to English means that only the saved
        // setting can bring Japanese back in the new one.
        Translations::instance().setLocale(AppLocale::en); // as at start
        Home restarted({});
        QCOMPARE(restarted.app->languageIndex(), 1);
        QCOMPARE(restarted.app->title(), QStringLiteral("接続するデバイスを選択してください。"));
    }

    // The line appears only for a higher number than the tool's own 3. An equal number and a file
    // without any version both leave it hidden.
    void newerToolLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("shown");
        QTest::newRow("4 is newer") << QByteArray("QV setting tool\nver:4\n") << true;
        QTest::newRow("3 is this one") << QByteArray("QV setting tool\nver:3\n") << false;
        QTest::newRow("garbage") << QByteArray("<html>") << false;
    }

    void newerToolLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, shown);
        UpdateServer server(file);
        const QByteArray saved = qgetenv("QV_VENDOR_BASE_URL");
        // The address has to be set before the Home is built and is put back right after, before
        // an assertion can leave the function.
        qputenv("QV_VENDOR_BASE_URL", "http://127.0.0.1:" + QByteArray::number(server.serverPort()));
        Home home({});
        qputenv("QV_VENDOR_BASE_URL", saved);
        TN *line = home.text("latestVersion");
        if (shown) {
            QTRY_VERIFY_WITH_TIMEOUT(home.app->newerTool(), 8000);
            QVERIFY(line->isVisible());
            QCOMPARE(line->text(), QStringLiteral("Latest version is 4.\nPlease update to the latest."));
            test::saveGrab(&home.stack, QStringLiteral("home-newer-tool"));
        } else {
            // Waits until the answer has been dealt with; otherwise the hidden line would prove
            // nothing, as it is hidden before the answer too.
            QTRY_VERIFY_WITH_TIMEOUT(home.app->toolVersionChecked(), 8000);
            QVERIFY(!home.app->newerTool());
            QVERIFY(!line->isVisible());
        }
    }

    void linkButtonsOpenTheBrowser()
    {
        QList<QUrl> opened;
        bool works = true;
        // Records each address instead of starting a browser, and reports success or failure as
        // works says at that moment.
        setUrlOpener([&](const QUrl &url) { opened << url; return works; });
        Home home({});
        const QString base = qEnvironmentVariable("QV_VENDOR_BASE_URL");
        QTest::mouseClick(home.app->findChild<LinkButton *>(QStringLiteral("officialWeb")), Qt::LeftButton);
        QTest::mouseClick(home.app->findChild<LinkButton *>(QStringLiteral("toolDownload")), Qt::LeftButton);
        works = false; // a browser that cannot be opened changes nothing and crashes nothing
        QTest::mouseClick(home.app->findChild<LinkButton *>(QStringLiteral("youtube")), Qt::LeftButton);
        // The third click is counted although its opener reported failure.
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(0), QUrl(base + QStringLiteral("/")));
        QCOMPARE(opened.at(1), QUrl(base + QStringLiteral("/download/")));
        QCOMPARE(home.stack.count(), 1);
    }

private:
    // Lives as long as the test object, so the settings folder is there for all tests and is
    // removed at the end.
    QTemporaryDir m_settingsDir;
};

QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
