// The identification card against the device simulator and the local vendor server.
#include "FakeTransport.h"
#include "IdentificationFixture.h"
#include "ScreenGrab.h"
#include "RecordingDelaySource.h"
#include "SimDevice.h"
#include "common/BaseFrame.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "device/DeviceSetting.h"
#include "device/ModelSettingsScreen.h"
#include "device/FirmwareDownload.h"
#include "firmware/FirmUpdate.h"
#include "home/DeviceCheck.h"
#include "i18n/Translations.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;

namespace {

// A stand-in for the home screen: a list of cards under the loading overlay, which the first
// card to finish takes away.
struct Home
{
    // Later members build on this one: list joins the stack in the constructor and the overlay is
    // created over it.
    ScreenStack stack;
    Screen *list = new Screen;
    // Passing list installs the layout on it. Member initialisers run in declaration order, so
    // list has to stay declared before layout.
    QVBoxLayout *layout = new QVBoxLayout(list);
    OverlayLoading *overlay = nullptr;

    Home()
    {
        stack.addWidget(list);
        stack.resize(820, 560);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(12);
        // The stretch stays the last item of the layout and pushes the cards to the top; addCard()
        // counts on it being there.
        layout->addStretch(1);
        overlay = new OverlayLoading(&stack);
        overlay->setLoading(true);
        stack.show();
    }

    // Inserts the card just before the trailing stretch, so cards stand in the order they were
    // added: with one item in the layout the first card goes to index 0, with two the next goes to
    // index 1.
    DeviceCheck *addCard(const QString &portName)
    {
        auto *card = new DeviceCheck(portName, list);
        card->setFixedWidth(800);
        layout->insertWidget(layout->count() - 1, card);
        // The lambda holds this, so a Home must stay where it was built. The connection is made
        // before a test attaches its spy, and slots run in connection order, so the overlay is
        // already off when the spy's wait() returns.
        QObject::connect(card, &DeviceCheck::loadingFinished, overlay, [this] { overlay->setLoading(false); });
        return card;
    }
};

// Looks the label up by object name. A missing label, a hidden one and one without text all give
// an empty string, so comparing with QString() means "nothing to read here". isVisibleTo(card)
// asks only about the label and its parents up to the card, not whether the window itself is on
// screen.
QString textOf(DeviceCheck *card, const char *name)
{
    auto *label = card->findChild<QLabel *>(QLatin1String(name));
    return label && label->isVisibleTo(card) ? label->text() : QString();
}

// False both for a missing button and for a hidden one.
bool updateButtonShown(DeviceCheck *card)
{
    auto *button = card->findChild<QPushButton *>(QStringLiteral("firmwareUpdateButton"));
    return button && button->isVisibleTo(card);
}

const QByteArray image = ":00000001FF\n";

} // namespace

// Tests of DeviceCheck, each with its own fixture, usually its own simulated device and a fresh
// Home. The pattern is to set what the vendor server reports, start the simulator, add a card,
// wait for loadingFinished and then read the labels. Server answers have to be set before the
// card's check runs, which is why they come first in each test.
class TestDeviceCheck : public QObject
{
    Q_OBJECT
private:
    // Owns the server and the delay source that the two raw pointers below refer to.
    std::unique_ptr<qv::test::IdentificationFixture> m_fixture;
    qv::test::LocalVendorServer *m_server = nullptr;
    qv::test::RecordingDelaySource *m_delays = nullptr;

private Q_SLOTS:
    // Runs before each test and each data row. The locale is set to English first because most
    // expected texts are English literals. A failed QVERIFY here keeps the test function from
    // running, so tests can use m_server without a null check.
    void init()
    {
        Translations::instance().setLocale(AppLocale::en);
        m_fixture = std::make_unique<qv::test::IdentificationFixture>();
        QVERIFY(m_fixture->started());
        m_server = &m_fixture->server;
        m_delays = &m_fixture->delays;
        // The path carries version 31, the number the first test reports as the latest for qv-kiro
        // and the file name it later looks for on disk.
        m_server->setFile(QStringLiteral("/product/qv-kiro/firmware/QV-Kiro-v31.hex"), image);
    }
    // The borrowed pointers are cleared before the fixture that owns their targets goes. Several
    // tests end in Japanese, so the locale is put back as well.
    void cleanup()
    {
        Translations::instance().setLocale(AppLocale::en);
        m_server = nullptr;
        m_delays = nullptr;
        m_fixture.reset();
    }

    void newerFirmwareShowsTheOrangeLineAndTheButton()
    {
        // 31 on the server against 30 on the device is what makes the update line and the button
        // appear.
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 31);
        // Direction 1 is what makes this qv-kiro read as FLIP in the title and as "flip" in the
        // settings screen; the tests that leave the option out get STD.
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30", "--direction", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Home home;
        DeviceCheck *card = home.addCard(sim.portName());
        // Before identification only the fixed parts of the title show.
        QCOMPARE(textOf(card, "deviceTitle"), QStringLiteral("-() ver."));
        // Attached before the event loop runs, so the end of the check cannot slip past unseen.
        QSignalSpy finished(card, &DeviceCheck::loadingFinished);
        QVERIFY(finished.wait(30000));
        QVERIFY(!home.overlay->isLoading());

        QCOMPARE(textOf(card, "deviceTitle"), QStringLiteral("QV-KIRO-(FLIP) ver.30"));
        QCOMPARE(textOf(card, "latestFirmware"),
                 QStringLiteral("Latest version is 31. Please update to the latest firmware."));
        QVERIFY(updateButtonShown(card));
        QCOMPARE(card->findChild<QPushButton *>(QStringLiteral("firmwareUpdateButton"))->text(), QStringLiteral("Firmware Update"));
        QCOMPARE(textOf(card, "portName"), sim.portName());
        QVERIFY(!card->findChild<QLabel *>(QStringLiteral("deviceIcon"))->pixmap().isNull());
        // Nothing has been clicked yet, so the firmware file is fetched as part of the
        // identification. It may reach the disk after loadingFinished, hence the polling for up to
        // ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(firmwareFolder(QStringLiteral("qv-kiro")) + QStringLiteral("/QV-Kiro-v31.hex")), 10000);

        // The button opens the firmware update screen on top.
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("firmwareUpdateButton")), Qt::LeftButton);
        QTRY_COMPARE(home.stack.top()->objectName(), QStringLiteral("firmUpdateScreen"));
        auto *firmware = qobject_cast<FirmUpdate *>(home.stack.top());
        QVERIFY(firmware);
        QCOMPARE(firmware->portName(), sim.portName());
        QCOMPARE(firmware->modelId(), QStringLiteral("qv-kiro"));
        // Closing the update screen must bring the list back before the card can be tapped; the
        // next line polls because the screen may leave the stack only after events have run.
        home.stack.top()->finish();
        QTRY_COMPARE(home.stack.top(), home.list);

        // A tap on the usable card opens the device screen for its model, variant and port.
        QTest::mouseClick(card, Qt::LeftButton);
        auto *screen = qobject_cast<DeviceSetting *>(home.stack.top());
        QVERIFY(screen);
        QCOMPARE(screen->title(), QStringLiteral("QV-KIRO"));
        auto *settings = screen->findChild<ModelSettingsScreen *>();
        QVERIFY(settings);
        QCOMPARE(settings->variant(), QStringLiteral("flip"));
    }

    // Version 30 on both sides: the card stays usable but shows neither the update line nor the
    // button.
    void equalVersionsShowNoUpdate()
    {
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 30);
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--version", "30"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Home home;
        DeviceCheck *card = home.addCard(sim.portName());
        QSignalSpy finished(card, &DeviceCheck::loadingFinished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(textOf(card, "deviceTitle"), QStringLiteral("QV-KIRO-(STD) ver.30"));
        QCOMPARE(textOf(card, "latestFirmware"), QString());
        QVERIFY(!updateButtonShown(card));
        QVERIFY(card->identity().usable);
    }

    // Three ways to a card that was identified but cannot be set up: the server gives no answer,
    // or the firmware is one for which the variant reads UNKNOWN. With the server down the title
    // is still complete, because its parts come from the device.
    void unusableCardAsksForAnUpdateOnTap_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("title");
        QTest::newRow("server down") << "qv-kiro" << 30 << false << "QV-KIRO-(STD) ver.30";
        QTest::newRow("tarn firmware 3") << "qv-tarn" << 3 << true << "QV-TARN-(UNKNOWN) ver.3";
        QTest::newRow("kiro firmware 27") << "qv-kiro" << 27 << true << "QV-KIRO-(UNKNOWN) ver.27";
    }
    void unusableCardAsksForAnUpdateOnTap()
    {
        QFETCH(QString, model);
        QFETCH(int, version);
        QFETCH(bool, serverUp);
        QFETCH(QString, title);
        // The server reports the device's own version as the latest, so these cards are not
        // unusable merely because something newer exists.
        m_server->setModelLatestVersion(model, version);
        // Has to happen before the card is made, or the check could still get its answer.
        if (!serverUp)
            m_server->refuseConnections();
        qv::test::SimDevice sim(model, {"--version", QString::number(version)});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Home home;
        DeviceCheck *card = home.addCard(sim.portName());
        QSignalSpy finished(card, &DeviceCheck::loadingFinished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(textOf(card, "deviceTitle"), title);
        // The message must come from the tap below, not from the identification.
        QCOMPARE(textOf(card, "errorMessage"), QString());

        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(home.stack.top(), home.list);
        QCOMPARE(textOf(card, "errorMessage"), QStringLiteral("Update firmware before setting."));
        // The message already on the card has to follow a change of language, not just messages
        // set later.
        Translations::instance().setLocale(AppLocale::ja);
        QTRY_COMPARE(textOf(card, "errorMessage"), QStringLiteral("非対応バージョンです。ファームウェアのアップデートをお願いします。"));
    }

    // A device that cannot be used is shown with why, in every language; nothing is fetched for
    // it, it offers no update and a tap opens nothing.
    void unusableDeviceSaysWhyAndOpensNothing_data()
    {
        QTest::addColumn<QStringList>("simFault");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("messageKey");
        // Bytes 250 ms apart: each answer ends at the silence after its first byte, and the
        // model id reads "q".
        QTest::newRow("model outside the tables") << QStringList{"--split-bytes", "--chunk-gap", "250"} << "Q-(STD) ver.3"
                                                  << "main.unknownModel";
        QTest::newRow("silent device") << QStringList{"--silent"} << "Unknown device" << "main.noAnswer";
    }
    void unusableDeviceSaysWhyAndOpensNothing()
    {
        QFETCH(QStringList, simFault);
        QFETCH(QString, title);
        QFETCH(QString, messageKey);
        // The garbled answers read as model "q", so that name gets a version far above 3. A card
        // that looked it up would leave a request on the server and have an update to offer; the
        // checks below exclude both.
        m_server->setModelLatestVersion(QStringLiteral("q"), 99);
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), simFault);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Home home;
        DeviceCheck *card = home.addCard(sim.portName());
        QSignalSpy finished(card, &DeviceCheck::loadingFinished);
        QVERIFY(finished.wait(40000));
        QVERIFY(!home.overlay->isLoading());
        QCOMPARE(textOf(card, "deviceTitle"), title);
        const QString english = Translations::text(messageKey);
        QCOMPARE(textOf(card, "errorMessage"), english);
        QVERIFY(!updateButtonShown(card));
        QVERIFY(!card->identity().usable);
        // Spaces in the row name become hyphens, so "silent device" is saved as
        // devicecheck-silent-device.
        qv::test::saveGrab(card, QStringLiteral("devicecheck-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

        // A tap is handled as it comes (a usable card's opens its screen before the click returns).
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(home.stack.top(), home.list);
        Translations::instance().setLocale(AppLocale::ja);
        QTRY_COMPARE(textOf(card, "errorMessage"), Translations::text(messageKey));
        // The comparison above would also pass if the key had the same text in both languages;
        // this one makes sure the text really changed.
        QVERIFY(textOf(card, "errorMessage") != english);
        // Checked last, so it covers the identification, the tap and the language change together.
        QVERIFY(m_server->requests().isEmpty());
    }

    void portWithoutPermissionSaysHowToGetAccess()
    {
        // The fake transport has to be in place before the card is made, since the card is to meet
        // its error when it opens the port. No simulator is needed for this.
        const std::shared_ptr<qv::test::FakePort> port = qv::test::FakeTransport::install();
        port->openError = qv::LinkError::make(qv::LinkError::Kind::PermissionDenied, QStringLiteral("Permission denied"));
        Home home;
        DeviceCheck *card = home.addCard(QStringLiteral("/dev/ttyACM7"));
        QSignalSpy finished(card, &DeviceCheck::loadingFinished);
        QVERIFY(finished.wait(40000));
        // Taken out before the comparisons, because a failing QCOMPARE returns from the function
        // at once.
        qv::test::FakeTransport::uninstall();
        QCOMPARE(textOf(card, "errorMessage"),
                 QStringLiteral("No permission to open this port. Install the keypads' udev rules, or join the dialout group "
                                "and log in again."));
        qv::test::saveGrab(card, QStringLiteral("devicecheck-permission"));
        // A port that cannot be opened still ends the check with loadingFinished, so the user is
        // not left under the overlay.
        QVERIFY(!home.overlay->isLoading());
    }

    void droppedCardStopsAndNeverTouchesItsPortAgain()
    {
        qv::test::SimDevice sim(QStringLiteral("qv-kiro"), {"--silent"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Home home;
        bool finished = false;
        DeviceCheck *card = home.addCard(sim.portName());
        connect(card, &DeviceCheck::loadingFinished, this, [&finished] { finished = true; });
        // Two received commands show that the check is well under way, so the card is deleted in
        // the middle of its work and not before it began.
        QTRY_VERIFY_WITH_TIMEOUT(sim.receivedCommands().size() >= 2, 20000);
        delete card; // a refresh drops the card
        // The first marker goes out once the exchange under way has ended; a question the dropped
        // card asked after that (its waits are skipped here) would come before the second.
        const qsizetype asked = sim.commandsBeforeMarker().size() + 1;
        QCOMPARE(sim.commandsBeforeMarker().mid(asked), QStringList());
        QVERIFY(!finished);
        // Deleting a card does not count as finishing: no signal is sent, so the overlay stays.
        QVERIFY(home.overlay->isLoading());
    }

    void twoDevicesGiveTwoCards()
    {
        m_server->setModelLatestVersion(QStringLiteral("qv-kiro"), 31);
        m_server->setModelLatestVersion(QStringLiteral("qv-morv"), 10);
        qv::test::SimDevice kiro(QStringLiteral("qv-kiro"), {"--version", "30"});
        qv::test::SimDevice morv(QStringLiteral("qv-morv"), {"--version", "10", "--direction", "1"});
        QVERIFY2(kiro.start(), qPrintable(kiro.errorText()));
        QVERIFY2(morv.start(), qPrintable(morv.errorText()));
        Home home;
        DeviceCheck *first = home.addCard(kiro.portName());
        // Both cards exist before the event loop runs, so their checks are under way together.
        DeviceCheck *second = home.addCard(morv.portName());
        QSignalSpy firstDone(first, &DeviceCheck::loadingFinished);
        QSignalSpy secondDone(second, &DeviceCheck::loadingFinished);
        // Either card may finish first; the test does not depend on which.
        QTRY_VERIFY_WITH_TIMEOUT(firstDone.count() + secondDone.count() >= 1, 30000);
        QVERIFY(!home.overlay->isLoading()); // the first to finish takes it away
        QTRY_VERIFY_WITH_TIMEOUT(firstDone.count() == 1 && secondDone.count() == 1, 30000);
        QCOMPARE(textOf(first, "deviceTitle"), QStringLiteral("QV-KIRO-(STD) ver.30"));
        QCOMPARE(textOf(second, "deviceTitle"), QStringLiteral("QV-MORV-(LH) ver.10"));
        // Kiro has 30 against 31 and gets the button; morv has 10 against 10 and does not.
        QVERIFY(updateButtonShown(first));
        QVERIFY(!updateButtonShown(second));
        // Each device was asked only on its own port.
        QCOMPARE(kiro.receivedCommands(), (QStringList{"ready;", "version;", "direction;"}));
        QCOMPARE(morv.receivedCommands(), (QStringList{"ready;", "version;", "direction;"}));

        for (const AppLocale locale : {AppLocale::en, AppLocale::ja}) {
            Translations::instance().setLocale(locale);
            // The picture once the language has reached the cards.
            QTRY_COMPARE(first->findChild<QPushButton *>(QStringLiteral("firmwareUpdateButton"))->text(),
                         Translations::text(QStringLiteral("main2.firmwareUpdate")));
            qv::test::saveGrab(&home.stack, QStringLiteral("devicecheck-two-") + Translations::languageCode(locale));
        }
    }
};

// Supplies main() with a QApplication. The .moc include that follows is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestDeviceCheck)
#include "test_devicecheck.moc"
