// DevicePresence against the simulator: which arrival counts as the screen's device coming back.
#include "SimDevice.h"
#include "device/DevicePresence.h"
#include "link/PortWatcher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Drives DevicePresence and PortWatcher through unplugging and replugging, with simulators
// answering on the ports and the test deciding which ports are listed. Each case edits a local
// list that the watcher's callback reads by reference, then calls rescan() to have the difference
// noticed. The outcome is checked from both sides: the signals that were emitted and the commands
// the simulators received. The last case needs no simulator and checks only the watcher's
// comparison of two lists.
Q_DECLARE_METATYPE(QList<qv::PortInfo>)

using namespace qv;
using namespace qv::test;

namespace {

// An upper limit, not a delay: the QTRY checks return as soon as the expected signal is there.
constexpr int CheckLimitMs = 20000;

PortInfo port(const QString &name, const QString &serial)
{
    PortInfo info;
    info.name = name;
    info.candidate = true;
    info.serialNumber = serial;
    return info;
}

} // namespace

class TestDevicePresenceSim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // On the old name the arrival counts as possibly the device even without a serial number. On
    // another name it needs the serial "A1"; an empty one matches nothing. The model only decides
    // between "back" and "other" once the port has been asked.
    void arrivalAfterUnplug_data()
    {
        QTest::addColumn<QString>("returningModel");
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<QString>("serial"); // of the arriving port; the first one's is "A1"
        QTest::addColumn<QString>("outcome"); // "back", "other" or "" (not this screen's device)
        QTest::newRow("same name, same model") << "qv-kiro" << true << "" << "back";
        QTest::newRow("other name, same serial") << "qv-kiro" << false << "A1" << "back";
        QTest::newRow("other name, other serial") << "qv-kiro" << false << "B2" << "";
        QTest::newRow("other name, no serial") << "qv-kiro" << false << "" << "";
        QTest::newRow("same name, other model") << "qv-ravo" << true << "" << "other";
        QTest::newRow("same serial, other model") << "qv-ravo" << false << "A1" << "other";
    }
    void arrivalAfterUnplug()
    {
        QFETCH(QString, returningModel);
        QFETCH(bool, sameName);
        QFETCH(QString, serial);
        QFETCH(QString, outcome);
        SimDevice first(QStringLiteral("qv-kiro"));
        SimDevice second(returningModel);
        QVERIFY2(first.start() && second.start(), qPrintable(first.errorText() + second.errorText()));
        QTemporaryDir dir;
        const QString firstName = dir.filePath(QStringLiteral("ttyACM0"));
        const QString arriving = sameName ? firstName : dir.filePath(QStringLiteral("ttyACM1"));
        // The link gives the test a fixed name for whatever port the simulator got, so the same
        // name can later lead to the second simulator.
        QVERIFY(QFile::link(first.portName(), firstName));

        // The test says which names are plugged in; the links lead to the simulators.
        QList<PortInfo> plugged{port(firstName, QStringLiteral("A1"))};
        // The callback holds a reference to the list, so the list must be declared before the
        // watcher and outlive it.
        PortWatcher watcher([&] { return plugged; }, PortWatcher::Events::PollOnly);
        DevicePresence presence(firstName, QStringLiteral("qv-kiro"), &watcher);
        QSignalSpy gone(&presence, &DevicePresence::gone);
        QSignalSpy back(&presence, &DevicePresence::back);
        QSignalSpy other(&presence, &DevicePresence::otherModel);

        plugged.clear();
        // QFile::link does not replace an existing link, so in the same-name rows the second link
        // could not be made without this removal.
        QVERIFY(QFile::remove(firstName));
        watcher.rescan();
        // No event loop runs between rescan() and this check, so the loss has to be reported
        // within the call. The return needs the device's answer and is waited for below.
        QCOMPARE(gone.count(), 1);
        QVERIFY(!presence.present());

        QVERIFY(QFile::link(second.portName(), arriving));
        plugged << port(arriving, serial);
        watcher.rescan();
        if (outcome == QLatin1String("back")) {
            QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, CheckLimitMs);
            QCOMPARE(back.first().first().toString(), arriving);
            QVERIFY(presence.present());
            QCOMPARE(presence.portName(), arriving);
        } else if (outcome == QLatin1String("other")) {
            QTRY_COMPARE_WITH_TIMEOUT(other.count(), 1, CheckLimitMs);
            QCOMPARE(other.first().at(1).toString(), returningModel);
            QVERIFY(!presence.present());
        } else {
            // A signal that must not come cannot be waited for, so this leaves time for a mistaken
            // question to reach the simulator before the commands are compared.
            QTest::qWait(300);
            QVERIFY(!presence.present());
        }
        // Only the check's question, and only where the arrival could be the device.
        QCOMPARE(second.receivedCommands(), outcome.isEmpty() ? QStringList{} : QStringList{"ready;"});
        // The first device was taken as present from the start without being asked.
        QCOMPARE(first.receivedCommands(), QStringList{});
        QCOMPARE(back.count() + other.count(), outcome.isEmpty() ? 0 : 1);
        QCOMPARE(gone.count(), 1);
    }

    // A firmware update turns reporting off while its tool flashes: the device leaves and comes
    // back (as its boot loader) unreported and unasked; afterwards it is asked and reported.
    void flashingIsNoDisconnection()
    {
        SimDevice kiro(QStringLiteral("qv-kiro"));
        QVERIFY2(kiro.start(), qPrintable(kiro.errorText()));
        QList<PortInfo> plugged{port(kiro.portName(), QString())};
        PortWatcher watcher([&] { return plugged; }, PortWatcher::Events::PollOnly);
        DevicePresence presence(kiro.portName(), QStringLiteral("qv-kiro"), &watcher);
        QSignalSpy gone(&presence, &DevicePresence::gone);
        QSignalSpy back(&presence, &DevicePresence::back);

        // Must come before the list is emptied, otherwise the rescan would report the device as
        // gone.
        presence.setReporting(false);
        plugged.clear();
        watcher.rescan();
        plugged << port(kiro.portName(), QString());
        watcher.rescan();
        QTest::qWait(300);
        QCOMPARE(gone.count(), 0);
        QCOMPARE(kiro.receivedCommands(), QStringList{});

        presence.setReporting(true);
        // The absence is reported by setReporting(true) itself, without another rescan and
        // although the port is already listed again. The question and "back" follow from there.
        QCOMPARE(gone.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, CheckLimitMs);
        QCOMPARE(kiro.receivedCommands(), QStringList{"ready;"});
    }

    // The watcher's report: what left the list and what came into it, a changed serial number
    // or candidacy being both.
    void reportsDifferences_data()
    {
        QTest::addColumn<QList<PortInfo>>("before");
        QTest::addColumn<QList<PortInfo>>("after");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");
        const PortInfo a = port(QStringLiteral("/dev/ttyACM0"), QStringLiteral("A1"));
        const PortInfo b = port(QStringLiteral("/dev/ttyACM1"), QString());
        PortInfo aOtherSerial = a;
        aOtherSerial.serialNumber = QStringLiteral("Z9");
        PortInfo aNoCandidate = a;
        aNoCandidate.candidate = false;
        // The second list is the first one reversed: order alone is no difference.
        QTest::newRow("nothing changed") << QList<PortInfo>{a, b} << QList<PortInfo>{b, a} << QStringList{} << QStringList{};
        QTest::newRow("one plugged in") << QList<PortInfo>{a} << QList<PortInfo>{a, b} << QStringList{} << QStringList{b.name};
        QTest::newRow("one unplugged") << QList<PortInfo>{a, b} << QList<PortInfo>{b} << QStringList{a.name} << QStringList{};
        // The name stays the same, so it appears in both reports: "A1" left and "Z9" came.
        QTest::newRow("another board on the name") << QList<PortInfo>{a} << QList<PortInfo>{aOtherSerial}
                                                   << QStringList{a.name} << QStringList{a.name};
        QTest::newRow("no longer a candidate") << QList<PortInfo>{a} << QList<PortInfo>{aNoCandidate}
                                               << QStringList{a.name} << QStringList{a.name};
    }
    void reportsDifferences()
    {
        QFETCH(QList<PortInfo>, before);
        QFETCH(QList<PortInfo>, after);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, added);
        QList<PortInfo> listed = before;
        // Built while the list still equals "before", which becomes the state to compare with; the
        // list is switched only after the signals are connected.
        PortWatcher watcher([&] { return listed; }, PortWatcher::Events::PollOnly);
        QStringList seenRemoved;
        QStringList seenAdded;
        connect(&watcher, &PortWatcher::portRemoved, this, [&](const PortInfo &p) { seenRemoved << p.name; });
        connect(&watcher, &PortWatcher::portAdded, this, [&](const PortInfo &p) { seenAdded << p.name; });
        listed = after;
        watcher.rescan();
        QCOMPARE(seenRemoved, removed);
        QCOMPARE(seenAdded, added);
        QCOMPARE(watcher.ports().size(), after.size());
    }
};

QTEST_GUILESS_MAIN(TestDevicePresenceSim)
#include "test_device_presence_sim.moc"
