// The stick adjustment screen on a simulated device: its runs, the busy overlay, the live view
// and when the live view asks the device.
#include "DialogAnswer.h"
#include "ScreenGrab.h"
#include "SimDevice.h"
#include "common/BaseFrame.h"
#include "common/OverlayLoading.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "device/StickMonitor.h"
#include "i18n/Translations.h"
#include "link/PortLock.h"
#include "link/SerialOps.h"
#include "stick/StickAdjust.h"
#include "stick/StickView.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using qv::test::SimDevice;
using namespace qv::test;

Q_DECLARE_METATYPE(qv::AppLocale)

namespace {

constexpr int RunTimeoutMs = 30000;

QStringList readings(int passes)
{
    QStringList commands;
    for (int i = 0; i < passes; ++i)
        commands << QStringLiteral("xSTK;") << QStringLiteral("ySTK;");
    return commands;
}

// A window with a screen below (the settings screen) and the stick adjustment on top.
struct Window
{
    Window(const QString &portName, const QString &modelId)
    {
        stack.resize(1200, 720);
        stack.addWidget(new BaseFrame(QStringLiteral("below"), new QWidget));
        screen = new StickAdjust(portName, modelId);
        stack.open(screen);
        stack.show();
    }

    QPushButton *button(const char *name) const { return screen->findChild<QPushButton *>(name); }
    OverlayLoading *overlay() const { return screen->findChild<OverlayLoading *>(); }
    QString liveValues() const { return screen->findChild<TN *>(QStringLiteral("liveValues"))->text(); }
    StickView *view() const { return screen->findChild<StickView *>(); }

    // Clicks `name` once the live view is between two pairs, and tells how many commands the
    // device had received by then.
    qsizetype clickWhenIdle(const SimDevice &sim, const char *name)
    {
        if (!QTest::qWaitFor([this] { return !screen->monitor()->isAsking(); }, 5000))
            return -1;
        const qsizetype before = sim.receivedCommands().size();
        button(name)->click();
        return before;
    }

    ScreenStack stack;
    QPointer<StickAdjust> screen;
};

// Waits, with the event loop turning (the live view needs it), until the device has received
// at least `count` commands.
bool receivedAtLeast(const SimDevice &sim, qsizetype count, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return sim.receivedCommands().size() >= count; }, timeoutMs);
}

} // namespace

class TestStickAdjust : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // The run covers the screen while it samples, and no live reading slips in between its
    // commands; afterwards the message shows and the live view goes on.
    void calibrationRun_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("stick");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("message");
        QTest::newRow("neutral on Tarn") << "qv-tarn" << "fixed:512,512" << "calibrationButton"
                                         << QStringList{"902120;", "903120;", "complete;"}
                                         << "Neutral Calibration has been done.";
        QTest::newRow("angle on Ravo") << "qv-ravo" << "fixed:512,880" << "setAngleButton"
                                       << QStringList{"00030090;", "complete;"} << "Angle set has been done.";
    }

    void calibrationRun()
    {
        QFETCH(QString, model);
        QFETCH(QString, stick);
        QFETCH(QString, buttonName);
        QFETCH(QStringList, writes);
        QFETCH(QString, message);

        SimDevice sim(model, {"--stick", stick});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window(sim.portName(), model);
        QTRY_VERIFY_WITH_TIMEOUT(window.view()->hasReading(), 5000);

        const qsizetype before = window.clickWhenIdle(sim, buttonName.toLatin1().constData());
        QVERIFY(before >= 0);
        QVERIFY(window.screen->busy());
        QVERIFY(window.overlay()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window.screen->message(), message, RunTimeoutMs);
        QVERIFY(!window.screen->busy());
        QVERIFY(!window.overlay()->isVisible());

        // The readings, the device check before the first write, the writes.
        const QStringList expected = readings(10) + QStringList{"ready;"} + writes;
        QVERIFY(receivedAtLeast(sim, before + expected.size()));
        QCOMPARE(sim.receivedCommands().mid(before, expected.size()), expected);
        // The live view samples again once the run is over.
        QVERIFY(receivedAtLeast(sim, before + expected.size() + 2));
    }

    // Set default asks first, with the live view resting, and Cancel the default choice; a no
    // sends nothing. Confirmed, it runs without the overlay.
    void setDefault()
    {
        SimDevice sim("qv-ravo");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window(sim.portName(), "qv-ravo");
        QVERIFY(window.clickWhenIdle(sim, "setDefaultButton") >= 0);
        GeneralDialog *question = openQuestion(&window.stack);
        QVERIFY(question);
        QCOMPARE(questionText(question), QStringLiteral("Replace the stick's calibration on the device with the default setting?"));
        QCOMPARE(window.stack.focusWidget(), question->cancelButton());
        QTRY_VERIFY(!window.screen->monitor()->isAsking());
        qsizetype before = sim.receivedCommands().size();
        question->cancelButton()->click();
        // The live view goes on, and nothing but its readings reaches the device.
        QVERIFY(receivedAtLeast(sim, before + 2));
        const QStringList afterCancel = sim.receivedCommands().mid(before);
        for (const QString &command : afterCancel)
            QVERIFY2(command == "xSTK;" || command == "ySTK;", qPrintable(command));
        QCOMPARE(window.screen->message(), QString());

        QVERIFY(window.clickWhenIdle(sim, "setDefaultButton") >= 0);
        QTRY_VERIFY(!window.screen->monitor()->isAsking());
        before = sim.receivedCommands().size();
        QVERIFY(!answerQuestion(&window.stack, true).isEmpty());
        QVERIFY(!window.overlay()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window.screen->message(), QStringLiteral("Default setting has been applied."),
                                  RunTimeoutMs);
        const QStringList expected{"ready;", "00010255;", "00020255;", "00030255;", "complete;"};
        QVERIFY(receivedAtLeast(sim, before + expected.size()));
        QCOMPARE(sim.receivedCommands().mid(before, expected.size()), expected);
    }

    // Hidden under another screen the live view asks nothing; closed, it stops for good.
    void liveViewFollowsTheScreen()
    {
        SimDevice sim("qv-kiro", {"--stick", "fixed:650,800"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window(sim.portName(), "qv-kiro");
        QTRY_COMPARE_WITH_TIMEOUT(window.liveValues(), QStringLiteral("X 650    Y 800"), 5000);
        QVERIFY(window.view()->dotCentre().x() > window.view()->width() / 2.0);
        QVERIFY(window.view()->dotCentre().y() < window.view()->height() / 2.0);

        // Hidden: the monitor stops between two pairs, and nothing reached the device after its
        // last pair.
        window.stack.open(new BaseFrame(QStringLiteral("above"), new QWidget));
        QTRY_VERIFY(!window.screen->monitor()->isAsking());
        QVERIFY(!window.screen->monitor()->isRunning());
        qsizetype count = sim.receivedCommands().size();
        QCOMPARE(sim.commandsBeforeMarker().size(), count);

        window.stack.top()->finish();
        QVERIFY(receivedAtLeast(sim, count + 1 + 2));

        // Closed: the monitor goes with the screen; a request under way at the close may still
        // end, and it is the last reading the device gets.
        const QPointer<StickMonitor> monitor = window.screen->monitor();
        window.screen->finish();
        QTRY_VERIFY(!window.screen);
        QTRY_VERIFY(!monitor);
        const QStringList before = sim.commandsBeforeMarker();
        const QStringList readingsSinceShown = before.mid(count + 1);
        QVERIFY2(!readingsSinceShown.isEmpty() && !readingsSinceShown.contains(QStringLiteral("marker;")),
                 qPrintable(before.join(' ')));
        QCOMPARE(readingsSinceShown, readings(readingsSinceShown.size()).mid(0, readingsSinceShown.size()));
    }

    // A silent stick: each request waits for its answer before the next is asked.
    void liveViewNeverPilesUpRequests()
    {
        SimDevice sim("qv-kiro", {"--stick-no-answer", "1:1000"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window(sim.portName(), "qv-kiro");
        QSignalSpy pairs(window.screen->monitor(), &StickMonitor::positionChanged);
        // The first pair ends only once both of its requests have timed out; a monitor that asked
        // again meanwhile would have queued more requests ahead of a marker sent now.
        QVERIFY(pairs.wait(3 * AnswerTimeoutMs + 5000));
        QCOMPARE(pairs.first(), (QVariantList{NoAnswer, NoAnswer}));
        const QStringList sent = sim.commandsBeforeMarker();
        QCOMPARE(sent, readings(1));
        QVERIFY(!window.view()->hasReading());
        QCOMPARE(window.liveValues(), QStringLiteral("No reading"));
    }

    // Closing the screen during a run ends the sampling; nothing is written.
    void closingDuringARunWritesNothing()
    {
        SimDevice sim("qv-tarn", {"--stick", "fixed:512,512", "--delay", "40"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window(sim.portName(), "qv-tarn");
        const qsizetype before = window.clickWhenIdle(sim, "calibrationButton");
        QVERIFY(receivedAtLeast(sim, before + 3));
        window.screen->finish();
        QTRY_VERIFY(!window.screen);
        // The run holds the port until it ends; once released, everything it sent is before a
        // marker.
        QTRY_VERIFY_WITH_TIMEOUT(!PortLock::heldHere(sim.portName()), RunTimeoutMs);
        const QStringList after = sim.commandsBeforeMarker().mid(before);
        QVERIFY2(after.size() < 20, qPrintable(after.join(' ')));
        QCOMPARE(after, readings(10).mid(0, after.size()));
    }

    void looks_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ja") << AppLocale::ja;
    }

    void looks()
    {
        QFETCH(AppLocale, locale);
        SimDevice sim("qv-kiro", {"--stick", "fixed:650,800"});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Translations::instance().setLocale(locale);
        Window window(sim.portName(), "qv-kiro");
        QTRY_VERIFY_WITH_TIMEOUT(window.view()->hasReading(), 5000);
        const QString name = QStringLiteral("stick-adjust-") + QTest::currentDataTag();
        window.button("setAngleButton")->click();
        QTRY_VERIFY(window.overlay()->findChild<QProgressBar *>()->isVisible());
        test::saveGrab(&window.stack, name + QStringLiteral("-busy"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.screen->busy(), RunTimeoutMs);
        test::saveGrab(&window.stack, name);
        QCOMPARE(window.screen->title(), Translations::text(QStringLiteral("stk.title")));
        QCOMPARE(window.screen->message(), Translations::text(QStringLiteral("stk.angleAdjusted")));
        // The longest message.
        window.screen->textUpdate(Translations::text(QStringLiteral("stk.errAngle")));
        test::saveGrab(&window.stack, name + QStringLiteral("-error"));
    }
};

QTEST_MAIN(TestStickAdjust)
#include "test_stick_adjust.moc"
