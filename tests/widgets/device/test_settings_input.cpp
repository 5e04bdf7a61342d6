// What the settings screen's controls send when the user scrolls, steps with keys, or meets a
// device that could not be read: the wheel over a control scrolls the page, a drop-down writes
// once when a choice is committed, a slider once the user pauses, and a screen of values that
// were never read offers a read instead of writes.
#include "ScreenGrab.h"
#include "SettingsScreenWindow.h"
#include "SimDevice.h"
#include "common/ColorButton.h"
#include "common/SliderCommit.h"
#include "device/ModePanels.h"
#include "device/PresetBlock.h"
#include "i18n/Translations.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace qv;
using qv::test::ReadTimeoutMs;
using qv::test::SettingsScreenWindow;
using qv::test::SimDevice;

Q_DECLARE_METATYPE(qv::AppLocale)

namespace {

// One notch of the wheel over `widget`; true when the widget took it (false: Qt passes it on to
// the page that holds it).
bool wheelNotch(QWidget *widget, int notches = -1)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

QStringList sentSince(const SimDevice &sim, qsizetype before)
{
    return sim.receivedCommands().mid(before);
}

bool receivedAtLeast(const SimDevice &sim, qsizetype count)
{
    return QTest::qWaitFor([&] { return sim.receivedCommands().size() >= count; }, ReadTimeoutMs);
}

} // namespace

class TestSettingsInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // Five notches and three arrow keys over a Ravo sensitivity write nothing; the choice made in
    // the list that the arrow keys opened is written once.
    void dropdownWritesOnlyACommittedChoice()
    {
        SimDevice sim(QStringLiteral("qv-ravo"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-ravo"), QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        QTRY_VERIFY(!sim.receivedCommands().isEmpty());
        DropdownItem *sense = window.dropdown(QStringLiteral("senseFwd"));
        QVERIFY(sense);
        ChevronComboBox *combo = sense->comboBox();
        const QString shown = sense->selected();
        const int shownIndex = combo->currentIndex();
        QVERIFY(shownIndex >= 0 && shownIndex + 1 < combo->count());
        const qsizetype before = sim.receivedCommands().size();

        for (int notch = 0; notch < 5; ++notch)
            QVERIFY2(!wheelNotch(combo), "the wheel over a closed drop-down belongs to the page");
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        for (int notch = 0; notch < 5; ++notch)
            QVERIFY(!wheelNotch(combo));
        QCOMPARE(combo->currentIndex(), shownIndex);

        // Arrow keys open the list instead of picking.
        QTest::keyClick(combo, Qt::Key_Down);
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(sense->lastPicked(), QString());
        QCOMPARE(combo->currentIndex(), shownIndex);

        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        const QString chosen = combo->itemText(shownIndex + 1);
        QCOMPARE(sense->lastPicked(), chosen);
        QTRY_COMPARE_WITH_TIMEOUT(sense->selected(), chosen, ReadTimeoutMs);
        QVERIFY(receivedAtLeast(sim, before + 2));
        QTRY_VERIFY(!window.settings()->busy());
        // One write: the committed choice, nothing for the notches and the keys before it.
        // (The device check before the write is a question, not a write.)
        QStringList sent = sentSince(sim, before);
        sent.removeAll(QStringLiteral("ready;"));
        QVERIFY2(sent.size() == 1 || (sent.size() == 2 && sent.last() == "complete;"), qPrintable(sent.join(' ')));
        QVERIFY(shown != chosen);
    }

    // The wheel over an unfocused slider scrolls the page; on a focused one, five notches (or
    // five arrow keys) are one write of the last value, once the user pauses.
    void sliderWritesOnceAfterSteps_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("wheel") << false;
        QTest::newRow("arrow keys") << true;
    }
    void sliderWritesOnceAfterSteps()
    {
        QFETCH(bool, byKeys);
        SimDevice sim(QStringLiteral("qv-ravo"));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-ravo"), QStringLiteral("std"), sim.portName());
        QVERIFY(window.read());
        auto *slider = window.screen->findChild<QSlider *>(QStringLiteral("slider_ledR"));
        QVERIFY(slider);
        QTRY_VERIFY(!window.settings()->busy());
        const int start = slider->value();
        const qsizetype before = sim.receivedCommands().size();

        for (int notch = 0; notch < 5; ++notch)
            QVERIFY2(!wheelNotch(slider), "the wheel over an unfocused slider belongs to the page");
        QCOMPARE(slider->value(), start);

        slider->setFocus();
        QTRY_VERIFY(slider->hasFocus());
        for (int step = 0; step < 5; ++step) {
            if (byKeys)
                QTest::keyClick(slider, start < 64 ? Qt::Key_Right : Qt::Key_Left);
            else
                wheelNotch(slider, start < 64 ? 1 : -1);
        }
        const int last = slider->value();
        QVERIFY(last != start);
        QCOMPARE(window.settings()->param(QStringLiteral("ledR")), last);
        QVERIFY(receivedAtLeast(sim, before + 3));
        // A later write shows that nothing else of the slider went out before it.
        window.pick(QStringLiteral("senseFwd"), window.dropdown(QStringLiteral("senseFwd"))->comboBox()->itemText(0));
        QVERIFY(receivedAtLeast(sim, before + 5));
        QStringList sent = sentSince(sim, before);
        sent.removeAll(QStringLiteral("ready;"));
        QCOMPARE(sent.mid(0, 2), QStringList({QStringLiteral("0102%1;").arg(last), QStringLiteral("ledColor;")}));
        for (const QString &command : sent.mid(2))
            QVERIFY2(!command.startsWith("0102") && command != "ledColor;", qPrintable(sent.join(' ')));
    }

    // A device that does not answer the first read: the screen says so, every control that
    // would write is off, and "Read again" reads.
    void unreadDeviceOffersARead_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ja") << AppLocale::ja;
    }
    void unreadDeviceOffersARead()
    {
        QFETCH(AppLocale, locale);
        Translations::instance().setLocale(locale);
        SimDevice sim(QStringLiteral("qv-kiro"), {"--vanish-after", "1"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window(QStringLiteral("qv-kiro"), QStringLiteral("std"), sim.portName());
        QTRY_VERIFY_WITH_TIMEOUT(window.settings()->readFailed(), 60000);
        QTRY_VERIFY(!window.settings()->busy());

        QVERIFY(window.visible("unreadNotice"));
        for (KeyButton *key : window.screen->findChildren<KeyButton *>())
            QVERIFY2(!key->isEnabled(), qPrintable(key->slotName()));
        for (DropdownItem *item : window.screen->findChildren<DropdownItem *>()) {
            // The channel selector only reads.
            const bool channel = item->key() == QLatin1String("channel");
            QCOMPARE(item->isEnabledTo(window.screen), channel);
        }
        QVERIFY(!window.screen->findChild<PresetBlock *>()->isEnabled());
        QVERIFY(!window.screen->findChild<QWidget *>(QStringLiteral("allKeyClear"))->isEnabled());
        QVERIFY(!window.screen->findChild<QWidget *>(QStringLiteral("restoreDevice"))->isEnabled());
        QVERIFY(window.screen->findChild<QWidget *>(QStringLiteral("firmwareUpdate"))->isEnabled());
        window.stack.resize(1200, 720);
        test::saveGrab(&window.stack, QStringLiteral("settings-unread-") + QTest::currentDataTag());

        auto *readAgain = window.screen->findChild<ColorButton *>(QStringLiteral("readAgain"));
        QVERIFY(readAgain && readAgain->isEnabled());
        // The read may end within the click (the port is gone): its first step shows it ran.
        QSignalSpy steps(window.settings(), &SettingsModel::progress);
        readAgain->click();
        QTRY_VERIFY_WITH_TIMEOUT(!steps.isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.settings()->busy(), 60000);
        QVERIFY(window.settings()->readFailed());
        QVERIFY(window.visible("unreadNotice"));
    }
};

QTEST_MAIN(TestSettingsInput)
#include "test_settings_input.moc"
