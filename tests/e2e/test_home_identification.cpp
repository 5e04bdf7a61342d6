// The home screen with simulated devices: one card per device, each identified on its own port.
#include "IdentificationFixture.h"
#include "RecordingDelaySource.h"
#include "ScreenGrab.h"
#include "SimDevice.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "device/DeviceSetting.h"
#include "home/DeviceCheck.h"
#include "home/ExampleApp.h"
#include "i18n/Translations.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using qv::test::SimDevice;

namespace {

// Wraps each port name in a PortInfo with the same fixed fields, keeping the order given, so a
// test decides exactly which ports the home screen finds.
QList<PortInfo> candidates(const QStringList &names)
{
    QList<PortInfo> ports;
    for (const QString &name : names)
        ports << PortInfo{name, QStringLiteral("Arduino LLC"), QString(), true};
    return ports;
}

// Finds a card by its port instead of its position, so the tests do not depend on the order of the
// cards. Widgets of another type are skipped by the cast; without a match the result is null.
DeviceCheck *cardOf(ExampleApp &home, const QString &portName)
{
    for (QWidget *card : home.cards()) {
        auto *check = qobject_cast<DeviceCheck *>(card);
        if (check && check->portName() == portName)
            return check;
    }
    return nullptr;
}

// The label is looked up by object name and used directly, so the card must already contain one
// called deviceTitle.
QString titleOf(DeviceCheck *card)
{
    return card->findChild<QLabel *>(QStringLiteral("deviceTitle"))->text();
}

} // namespace

// Checks the home screen by starting simulators, handing their port names to an ExampleApp through
// a lambda, and polling with the QTRY macros while the event loop runs the identification. Qt Test
// calls init() before each test and cleanup() after it, so server contents and language do not
// carry over from one test to the next.
class TestHomeIdentification : public QObject
{
    Q_OBJECT
    std::unique_ptr<qv::test::IdentificationFixture> m_fixture;
    // This and m_delays point into m_fixture and are valid only between init() and cleanup().
    qv::test::LocalVendorServer *m_server = nullptr;
    qv::test::RecordingDelaySource *m_delays = nullptr;

private Q_SLOTS:
    void init()
    {
        Translations::instance().setLocale(AppLocale::en);
        m_fixture = std::make_unique<qv::test::IdentificationFixture>();
        QVERIFY(m_fixture->started());
        m_server = &m_fixture->server;
        m_delays = &m_fixture->delays;
        // These versions decide who is offered an update: a Kiro at 30 is behind 31, while a Ravo
        // at 10 is up to date.
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 31);
        m_server->setModelLatestVersion(QStringLiteral("qv-ravo"), 10);
        // Served so that the Kiro update can be downloaded; the first test waits for a file of
        // this name in the user's folder.
        m_server->setFile(QStringLiteral("/product/qv-kiro/firmware/QV-Kiro-v31.hex"), ":00000001FF\n");
    }
    void cleanup()
    {
        // The language belongs to a shared instance and two tests leave it at Japanese, so it is
        // set back here.
        Translations::instance().setLocale(AppLocale::en);
        m_server = nullptr;
        m_delays = nullptr;
        m_fixture.reset();
    }

    void twoDevicesOneNeedingAnUpdate()
    {
        // Direction 1 is what makes the title say FLIP; the Ravo, started without that option,
        // shows STD.
        SimDevice kiro(QStringLiteral("qv-kiro"), {"--version", "30", "--direction", "1"});
        SimDevice ravo(QStringLiteral("qv-ravo"), {"--version", "10"});
        QVERIFY2(kiro.start(), qPrintable(kiro.errorText()));
        QVERIFY2(ravo.start(), qPrintable(ravo.errorText()));

        // Declared after the simulators and therefore destroyed before them, so the devices
        // outlast the window.
        ScreenStack stack;
        stack.resize(1200, 720);
        const QStringList ports{kiro.portName(), ravo.portName()};
        // The lambda keeps its own copy of the port list, so it can be called at any later time.
        auto *home = new ExampleApp([ports] { return candidates(ports); });
        stack.addWidget(home);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QTRY_COMPARE_WITH_TIMEOUT(home->cards().size(), 2, 10000);
        QVERIFY(home->isLoading());

        DeviceCheck *kiroCard = cardOf(*home, kiro.portName());
        DeviceCheck *ravoCard = cardOf(*home, ravo.portName());
        QVERIFY(kiroCard && ravoCard);
        // The overlay goes with the first card to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!kiroCard->isRunning() || !ravoCard->isRunning(), 30000);
        // Checked without waiting: the overlay must already be gone when the first card stops,
        // even if the other is still running.
        QVERIFY(!home->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!kiroCard->isRunning() && !ravoCard->isRunning(), 30000);

        QCOMPARE(titleOf(kiroCard), QStringLiteral("QV-KIRO-(FLIP) ver.30"));
        QCOMPARE(titleOf(ravoCard), QStringLiteral("QV-RAVO-(STD) ver.10"));
        // isVisibleTo() asks whether the button would show if the card did, so the result does not
        // depend on the state of the window.
        QVERIFY(kiroCard->findChild<QPushButton *>(QStringLiteral("firmwareUpdateButton"))->isVisibleTo(kiroCard));
        QVERIFY(!ravoCard->findChild<QPushButton *>(QStringLiteral("firmwareUpdateButton"))->isVisibleTo(ravoCard));
        // The whole list is compared, so a request in another order or an extra one fails the
        // test.
        QCOMPARE(kiro.receivedCommands(), (QStringList{"ready;", "version;", "direction;"}));
        // Polled separately, because a card that has stopped running does not prove that the file
        // is on disk.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(currentFolderPath() + QStringLiteral("/firmware/qv-kiro/QV-Kiro-v31.hex")), 10000);

        for (const AppLocale locale : {AppLocale::en, AppLocale::ja}) {
            Translations::instance().setLocale(locale);
            // The picture once the language has reached the screen and the card.
            QTRY_COMPARE(home->title(), Translations::text(QStringLiteral("main.selectDevice")));
            QTRY_COMPARE(kiroCard->findChild<QPushButton *>(QStringLiteral("firmwareUpdateButton"))->text(),
                         Translations::text(QStringLiteral("main2.firmwareUpdate")));
            qv::test::saveGrab(&stack, QStringLiteral("home-two-devices-") + Translations::languageCode(locale));
        }

        // A tap on the Ravo card opens its device screen over the home screen.
        QTest::mouseClick(ravoCard, Qt::LeftButton);
        // The cast gives null unless a DeviceSetting is on top. Nothing waits here, so the click
        // must open the screen before it returns.
        auto *screen = qobject_cast<DeviceSetting *>(stack.top());
        QVERIFY(screen);
        QCOMPARE(screen->title(), QStringLiteral("QV-RAVO"));
    }

    void silentDeviceBesideAnAnsweringOne()
    {
        SimDevice kiro(QStringLiteral("qv-kiro"), {"--version", "31"});
        SimDevice silent(QStringLiteral("qv-morv"), {"--silent"});
        QVERIFY2(kiro.start(), qPrintable(kiro.errorText()));
        QVERIFY2(silent.start(), qPrintable(silent.errorText()));

        ScreenStack stack;
        stack.resize(1200, 720);
        // The silent port comes first, so the answering device has to finish without waiting for
        // the one listed before it.
        const QStringList ports{silent.portName(), kiro.portName()};
        auto *home = new ExampleApp([ports] { return candidates(ports); });
        stack.addWidget(home);
        stack.show();
        QTRY_COMPARE_WITH_TIMEOUT(home->cards().size(), 2, 10000);
        DeviceCheck *silentCard = cardOf(*home, silent.portName());
        DeviceCheck *kiroCard = cardOf(*home, kiro.portName());
        QTRY_VERIFY_WITH_TIMEOUT(!kiroCard->isRunning(), 30000);
        QVERIFY(!home->isLoading());
        // Shows that the overlay went while this card was still being identified.
        QVERIFY(silentCard->isRunning());
        // The silent one gives up on its own and says so.
        QTRY_VERIFY_WITH_TIMEOUT(!silentCard->isRunning(), 30000);
        QCOMPARE(silentCard->errorMessage(), Translations::text(QStringLiteral("main.noAnswer")));
        // At least two requests, all of them "ready;": the card asks again when nothing comes
        // back, and never moves on to the version.
        QVERIFY(silent.receivedCommands().size() >= 2);
        QVERIFY(silent.receivedCommands().count(QStringLiteral("ready;")) == silent.receivedCommands().size());
        for (const AppLocale locale : {AppLocale::en, AppLocale::ja}) {
            Translations::instance().setLocale(locale);
            // The picture once the language has reached the screen and the card's reason.
            QTRY_COMPARE(home->title(), Translations::text(QStringLiteral("main.selectDevice")));
            // The card stopped before the language changed, so its stored reason has to follow the
            // new language too.
            QTRY_COMPARE(silentCard->errorMessage(), Translations::text(QStringLiteral("main.noAnswer")));
            qv::test::saveGrab(&stack, QStringLiteral("home-silent-device-") + Translations::languageCode(locale));
        }
    }

    void refreshDropsTheCardsAndIdentifiesAfresh()
    {
        SimDevice silent(QStringLiteral("qv-kiro"), {"--silent"});
        QVERIFY2(silent.start(), qPrintable(silent.errorText()));
        ScreenStack stack;
        const QStringList ports{silent.portName()};
        auto *home = new ExampleApp([ports] { return candidates(ports); });
        stack.addWidget(home);
        stack.show();
        QTRY_COMPARE_WITH_TIMEOUT(home->cards().size(), 1, 10000);
        // Two requests received mean that the first card is in the middle of its identification
        // when the refresh comes.
        QTRY_VERIFY_WITH_TIMEOUT(silent.receivedCommands().size() >= 2, 20000);
        // A QPointer turns null when its widget is destroyed, which lets the test watch the old
        // card go.
        QPointer<QWidget> dropped = home->cards().first();
        auto refresh = home->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(dropped.isNull(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(home->cards().size(), 1, 10000);
        QVERIFY(home->cards().first() != dropped.data());
        // The device is still silent, so the new card cannot have finished and the overlay must be
        // showing again.
        QVERIFY(home->isLoading());
    }
};

QTEST_MAIN(TestHomeIdentification)
#include "test_home_identification.moc"
