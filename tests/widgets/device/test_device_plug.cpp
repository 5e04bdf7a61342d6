// Plugging and unplugging, with the simulator behind a link that the test creates and removes:
// the home screen's cards and an open settings screen follow the port.
#include "ScreenGrab.h"
#include "SettingsScreenWindow.h"
#include "SimDevice.h"
#include "common/TN.h"
#include "device/KeyButton.h"
#include "home/DeviceCheck.h"
#include "common/DeviceGoneNotice.h"
#include "firmware/FirmUpdate.h"
#include "home/ExampleApp.h"
#include "macro/MacroEditor.h"
#include "record/PointerEdit.h"
#include "stick/StickAdjust.h"
#include "i18n/Translations.h"
#include "link/PortWatcher.h"
#include "settings/SettingsModel.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace qv;
using namespace qv::test;

namespace {

// The watcher must see a new path within this (the file system's notice, then one listing).
constexpr int PlugNoticeMs = 1000;

// A port path the watcher follows: named in QV_EXTRA_PORTS, present while linked.
struct PluggablePort
{
    PluggablePort()
    {
        path = dir.filePath(QStringLiteral("ttyKeypad"));
        qputenv("QV_EXTRA_PORTS", path.toLocal8Bit());
        // The shared watcher may have been made under another list: it takes this one now.
        PortWatcher::shared()->rescan();
    }
    ~PluggablePort() { qunsetenv("QV_EXTRA_PORTS"); }
    bool plug(const SimDevice &sim) { return QFile::link(sim.portName(), path); }
    bool unplug() { return QFile::remove(path); }

    QTemporaryDir dir;
    QString path;
};

// A write asked of the model directly, as a control would; `*written` gets its result.
QCoro::Task<void> changeParam(SettingsModel *settings, QString key, QString entry, std::optional<bool> *written)
{
    *written = co_await settings->change(key, entry);
}

bool shows(const SettingsScreenWindow &window, const QString &text)
{
    const auto *notice = window.screen->findChild<QWidget *>(QStringLiteral("unreadNotice"));
    const auto labels = notice->findChildren<QLabel *>();
    return notice->isVisibleTo(window.screen)
           && std::any_of(labels.begin(), labels.end(), [&](QLabel *l) { return l->text().startsWith(text); });
}

} // namespace

class TestDevicePlug : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Translations::instance().setLocale(AppLocale::en); }

    // Without the refresh button: a card comes with the path and identifies its device at once,
    // and goes with it.
    void homeScreenFollowsThePort()
    {
        SimDevice sim(QStringLiteral("qv-kiro"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        PluggablePort port;
        ScreenStack stack;
        stack.resize(1200, 720);
        auto *home = new ExampleApp;
        stack.open(home);
        stack.show();
        QTRY_VERIFY(!home->isLoading());
        QVERIFY(home->cards().isEmpty());

        QVERIFY(port.plug(sim));
        QTRY_COMPARE_WITH_TIMEOUT(home->cards().size(), 1, PlugNoticeMs);
        auto *card = qobject_cast<DeviceCheck *>(home->cards().constFirst());
        QVERIFY(card);
        QCOMPARE(card->portName(), port.path);
        QTRY_VERIFY_WITH_TIMEOUT(!card->isRunning(), ReadTimeoutMs);
        QCOMPARE(card->identity().modelId, QStringLiteral("qv-kiro"));
        saveGrab(&stack, QStringLiteral("home-plugged-in"));
        QCOMPARE(sim.receivedCommands().mid(0, 3), (QStringList{"ready;", "version;", "direction;"}));

        QVERIFY(port.unplug());
        QTRY_VERIFY_WITH_TIMEOUT(home->cards().isEmpty(), PlugNoticeMs);
        QVERIFY(home->findChild<QWidget *>(QStringLiteral("noDevice"))->isVisibleTo(home));
    }

    // An open settings screen: unplugged, it says so and writes nothing; the same model back on
    // the port is read again and can be changed; another model there gets nothing written.
    void settingsScreenKnowsItsDevice_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ja") << AppLocale::ja;
    }
    void settingsScreenKnowsItsDevice()
    {
        QFETCH(AppLocale, locale);
        Translations::instance().setLocale(locale);
        SimDevice kiro(QStringLiteral("qv-kiro"));
        SimDevice ravo(QStringLiteral("qv-ravo"));
        QVERIFY2(kiro.start() && ravo.start(), qPrintable(kiro.errorText() + ravo.errorText()));
        PluggablePort port;
        QVERIFY(port.plug(kiro));
        PortWatcher::shared()->rescan();
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("std"), port.path);
        QVERIFY(QTest::qWaitFor([&] { return !window.settings()->keyTexts().isEmpty() && !window.settings()->busy(); },
                                ReadTimeoutMs));
        const QStringList openingRead = kiro.receivedCommands();
        const QString mode = window.dropdown(QStringLiteral("mode"))->comboBox()->itemText(1);

        QVERIFY(port.unplug());
        QTRY_VERIFY_WITH_TIMEOUT(window.settings()->disconnected(), PlugNoticeMs);
        QVERIFY(shows(window, Translations::text(QStringLiteral("main2.disconnected"))));
        QVERIFY(!window.key(QStringLiteral("Fwd"))->isEnabled());
        QVERIFY(!window.dropdown(QStringLiteral("mode"))->isEnabled());
        QVERIFY(!window.dropdown(QStringLiteral("channel"))->isEnabled());
        for (const char *tool : {"firmwareUpdate", "allKeyClear", "readAgain"})
            QVERIFY2(!window.screen->findChild<QWidget *>(QLatin1String(tool))->isVisibleTo(window.screen)
                         || !window.screen->findChild<QWidget *>(QLatin1String(tool))->isEnabled(),
                     tool);
        window.stack.resize(1200, 720);
        saveGrab(&window.stack, QStringLiteral("settings-disconnected-") + (locale == AppLocale::ja ? "ja" : "en"));
        // Even asked directly, the model writes nothing while the device is away.
        std::optional<bool> written;
        changeParam(window.settings(), QStringLiteral("mode"), mode, &written);
        QTRY_VERIFY(written.has_value());
        QVERIFY(!*written);
        QCOMPARE(kiro.receivedCommands(), openingRead);

        // Back under the same name: checked, then the shown channel is read as at the opening.
        QVERIFY(port.plug(kiro));
        QTRY_VERIFY_WITH_TIMEOUT(!window.settings()->disconnected(), ReadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!window.settings()->busy() && !window.settings()->readFailed(), ReadTimeoutMs);
        QCOMPARE(kiro.receivedCommands().mid(openingRead.size()), QStringList{"ready;"} + openingRead);
        QVERIFY(window.key(QStringLiteral("Fwd"))->isEnabled());
        QTRY_COMPARE(window.settings()->message(), Translations::text(QStringLiteral("main2.reconnected")));

        // Another model on the port: asked who it is, then left alone.
        QVERIFY(port.unplug());
        QTRY_VERIFY_WITH_TIMEOUT(window.settings()->disconnected(), PlugNoticeMs);
        const QStringList beforeRavo = kiro.receivedCommands();
        QVERIFY(QFile::link(ravo.portName(), port.path));
        QTRY_VERIFY_WITH_TIMEOUT(window.settings()->deviceChanged(), ReadTimeoutMs);
        QVERIFY(window.settings()->disconnected());
        QVERIFY(shows(window, Translations::text(QStringLiteral("main2.disconnected"))));
        written.reset();
        changeParam(window.settings(), QStringLiteral("mode"), mode, &written);
        QTRY_VERIFY(written.has_value());
        QVERIFY(!*written);
        window.pick(QStringLiteral("channel"), QStringLiteral("B"));
        QTest::qWait(300);
        QCOMPARE(ravo.receivedCommands(), QStringList{"ready;"});
        QCOMPARE(kiro.receivedCommands(), beforeRavo);
    }

    // The tool screens: "device disconnected" and their writing controls off while the port is
    // away; the same model back gives the controls back. Each opens on a Kiro.
    void toolScreensKnowTheirDevice_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("control"); // a control that writes
        QTest::newRow("stick adjustment") << "stick" << "calibrationButton";
        QTest::newRow("macro editor") << "macro" << "slot_1";
        QTest::newRow("firmware update") << "firmware" << "updateButton";
        QTest::newRow("record editor") << "record" << "modifyButton";
    }
    void toolScreensKnowTheirDevice()
    {
        QFETCH(QString, screen);
        QFETCH(QString, control);
        SimDevice kiro(QStringLiteral("qv-kiro"));
        QVERIFY2(kiro.start(), qPrintable(kiro.errorText()));
        PluggablePort port;
        QVERIFY(port.plug(kiro));
        PortWatcher::shared()->rescan();
        const QString model = QStringLiteral("qv-kiro");
        Screen *tool = nullptr;
        if (screen == QLatin1String("stick"))
            tool = new StickAdjust(port.path, model);
        else if (screen == QLatin1String("macro"))
            tool = new MacroEditor(port.path, model);
        else if (screen == QLatin1String("firmware"))
            tool = new FirmUpdate(port.path, model);
        else
            tool = new PointerEdit([&] { return QList<PortInfo>{PortWatcher::shared()->ports()}; });
        ScreenStack stack;
        stack.resize(1200, 720);
        stack.open(tool);
        stack.show();
        auto *notice = tool->findChild<DeviceGoneNotice *>();
        auto *button = tool->findChild<QWidget *>(control);
        QVERIFY(notice && button);
        QVERIFY(!notice->isVisibleTo(tool));
        const bool enabledBefore = button->isEnabled();

        QVERIFY(port.unplug());
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisibleTo(tool), PlugNoticeMs);
        QVERIFY(notice->text().startsWith(Translations::text(QStringLiteral("main2.disconnected"))));
        QVERIFY(!button->isEnabled());
        saveGrab(&stack, QStringLiteral("tool-disconnected-") + screen);
        const QStringList whileAway = kiro.receivedCommands();

        QVERIFY(port.plug(kiro));
        QTRY_COMPARE_WITH_TIMEOUT(notice->text(), Translations::text(QStringLiteral("main2.reconnectedTool")), ReadTimeoutMs);
        QCOMPARE(button->isEnabled(), enabledBefore);
        // Coming back costs one question, the device check.
        QCOMPARE(kiro.receivedCommands().mid(whileAway.size()).count(QStringLiteral("ready;")), 1);
    }
};

QTEST_MAIN(TestDevicePlug)
#include "test_device_plug.moc"
