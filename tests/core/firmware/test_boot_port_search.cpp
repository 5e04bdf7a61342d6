/*
 * Exercises the search for a boot loader's serial port and the 1200 baud touch that comes before
 * it, without real hardware. ScriptedPorts takes the place of the system's port list and of the
 * touch, while RecordingDelaySource collects the waits, so a ten second search can be checked by
 * its list of pauses. The search rows pair a script of readings with the port expected at the end.
 * The touch itself runs against FakeTransport, which counts opens and closes, and the last test
 * checks which port names pass as boot ports.
 */
#include "FakeTransport.h"
#include "RecordingDelaySource.h"
#include "RunTask.h"

#include "firmware/BootPortSearch.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The port list as the system would give it on each reading: the first reading is the one
// before the touch; the last one repeats once the script runs out.
struct ScriptedPorts
{
    QList<QStringList> readings;
    int reads = 0;
    QStringList touched;

    // The lambdas capture this, so the ScriptedPorts object has to outlive the task that uses its
    // seams.
    BootPortSeams seams()
    {
        BootPortSeams seams;
        // The index stops at the last reading while reads goes on counting: with two readings,
        // three calls give readings 0, 1 and 1, and reads ends at 3.
        seams.listPorts = [this] { return readings.value(qMin<int>(reads++, int(readings.size()) - 1)); };
        seams.touch = [this](QString port) -> QCoro::Task<LinkError> {
            touched << port;
            co_return LinkError::none();
        };
        return seams;
    }
};

} // namespace

class TestBootPortSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QList<QStringList>>("readings");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("port");
        const QStringList before{"/dev/ttyACM0"};
        QTest::newRow("one new port") << QList<QStringList>{before, {"/dev/ttyACM0", "/dev/ttyACM1"}} << QString()
                                      << int(BootPortSearch::Found::New) << "/dev/ttyACM1";
        // Both ttyACM2 and ttyUSB0 are missing from the first reading; the one further back in the
        // list is expected.
        QTest::newRow("two new ports: the later one")
            << QList<QStringList>{before, {"/dev/ttyACM2", "/dev/ttyACM0", "/dev/ttyUSB0"}} << QString()
            << int(BootPortSearch::Found::New) << "/dev/ttyUSB0";
        // Empty readings do not end the search; it goes on until a port shows up.
        QTest::newRow("the device's own port goes away")
            << QList<QStringList>{before, {}, {}, {"/dev/ttyACM1"}} << QString() << int(BootPortSearch::Found::New) << "/dev/ttyACM1";
        // ttyACM1 is seen first, but the reading after the settling pause also holds ttyACM2,
        // which replaces it.
        QTest::newRow("a second port comes while settling")
            << QList<QStringList>{before, {"/dev/ttyACM1"}, {"/dev/ttyACM1", "/dev/ttyACM2"}} << QString()
            << int(BootPortSearch::Found::New) << "/dev/ttyACM2";
        QTest::newRow("new port wins over the earlier one")
            << QList<QStringList>{before, {"/dev/ttyACM0", "/dev/ttyACM3"}} << "/dev/ttyACM1" << int(BootPortSearch::Found::New)
            << "/dev/ttyACM3";
        // The earlier port is in none of the readings and is still returned, so it need not be
        // present to be used.
        QTest::newRow("no new port: the earlier one") << QList<QStringList>{before, before} << "/dev/ttyACM1"
                                                      << int(BootPortSearch::Found::Earlier) << "/dev/ttyACM1";
        QTest::newRow("no new port, none earlier") << QList<QStringList>{before, before} << QString()
                                                   << int(BootPortSearch::Found::None) << QString();
    }

    void search()
    {
        QFETCH(QList<QStringList>, readings);
        QFETCH(QString, earlier);
        QFETCH(int, found);
        QFETCH(QString, port);
        RecordingDelaySource delays;
        ScriptedPorts ports{readings};
        const BootPortSearch result = runTask(findBootPort(QStringLiteral("/dev/ttyACM0"), earlier, ports.seams()), 10000);
        QCOMPARE(int(result.found), found);
        QCOMPARE(result.port, port);
        QCOMPARE(ports.touched, QStringList{"/dev/ttyACM0"});
    }

    // The three readings with ttyACM0 cover the one before the touch and two polls; the third poll
    // finds ttyACM1. That makes three waits of 250 ms, then the settling pause.
    void pollsEveryQuarterSecondForTenSecondsThenSettles()
    {
        {
            RecordingDelaySource delays;
            ScriptedPorts ports{{{"/dev/ttyACM0"}, {"/dev/ttyACM0"}, {"/dev/ttyACM0"}, {"/dev/ttyACM1"}}};
            runTask(findBootPort(QStringLiteral("/dev/ttyACM0"), QString(), ports.seams()), 10000);
            QCOMPARE(delays.waits, (QList<int>{250, 250, 250, BootPortSettleMs}));
        }
        RecordingDelaySource delays;
        ScriptedPorts ports{{{"/dev/ttyACM0"}}};
        runTask(findBootPort(QStringLiteral("/dev/ttyACM0"), QString(), ports.seams()), 10000);
        // 40 waits of 250 ms make the ten seconds. No settling pause follows, as nothing was
        // found.
        QCOMPARE(delays.waits, QList<int>(40, 250));
        // One reading before the touch and one after each of the 40 waits.
        QCOMPARE(ports.reads, 41);
    }

    void touchOpensAt1200BaudWithDtrLowAndCloses()
    {
        const auto port = FakeTransport::install();
        const LinkError error = runTask(touchAt1200(QStringLiteral("/dev/ttyACM0")), 10000);
        QVERIFY(error.ok());
        QCOMPARE(port->openCount, 1);
        // Comparing with openCount ties the two together: a port left open would show up here.
        QCOMPARE(port->closeCount, port->openCount);
        QCOMPARE(port->settings.size(), 1);
        QCOMPARE(port->settings.first().baudRate, 1200);
        QVERIFY(!port->settings.first().dtr);
        QVERIFY(port->writes.isEmpty());
        FakeTransport::uninstall();
    }

    void touchThatCannotOpenSaysWhy()
    {
        const auto port = FakeTransport::install();
        // Makes the open fail; the touch has to hand this kind on unchanged so the caller can name
        // the cause.
        port->openError = LinkError::make(LinkError::Kind::PermissionDenied, QStringLiteral("permission denied"));
        const LinkError error = runTask(touchAt1200(QStringLiteral("/dev/ttyACM0")), 10000);
        QCOMPARE(error.kind, LinkError::Kind::PermissionDenied);
        FakeTransport::uninstall();
    }

    void bootPortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("boot");
        QTest::newRow("ACM") << "/dev/ttyACM3" << true;
        QTest::newRow("USB") << "/dev/ttyUSB0" << true;
        QTest::newRow("macOS") << "/dev/cu.usbmodem1101" << true;
        // These two are serial-like devices as well, but a board on USB does not appear under such
        // names.
        QTest::newRow("built-in serial") << "/dev/ttyS0" << false;
        QTest::newRow("pseudo-terminal") << "/dev/pts/4" << false;
    }

    void bootPortNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, boot);
        QCOMPARE(isBootPortName(name), boot);
    }
};

QTEST_GUILESS_MAIN(TestBootPortSearch)
#include "test_boot_port_search.moc"
