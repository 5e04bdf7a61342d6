/*
 * Checks how the list of serial ports is built from the system's ports and from extra names,
 * passed in directly or through QV_EXTRA_PORTS. The maker's name makes a port a candidate, while
 * an extra name is one whatever its maker, and new extra names go to the end. Two lists come out
 * of this: one keeps each given name, the other only those whose path exists.
 */
#include "link/PortList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestPortList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void candidateRule_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("Arduino LLC") << "Arduino LLC" << true;
        QTest::newRow("Arduino SA") << "Arduino SA" << true;
        QTest::newRow("inside the string") << "Genuino/Arduino" << true;
        QTest::newRow("lower case only") << "arduino" << false;
        QTest::newRow("upper case only") << "ARDUINO" << false;
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("other maker") << "FTDI" << false;
    }

    void candidateRule()
    {
        QFETCH(QString, manufacturer);
        QFETCH(bool, candidate);
        QCOMPARE(isCandidateManufacturer(manufacturer), candidate);
    }

    void listKeepsOrderAndAddsExtraPortsAsCandidates()
    {
        const QList<PortInfo> listed{{"/dev/ttyS0", {}, {}, false},
                                     {"/dev/ttyACM0", "Arduino LLC", "Arduino Leonardo", false},
                                     {"/dev/ttyUSB0", "arduino", {}, false},
                                     {"/dev/ttyACM1", "Arduino SA", "UNO R4 Minima", false}};
        // One name is new and one is already listed. The new one is appended; /dev/ttyS0 keeps its
        // place and is not repeated, but becomes a candidate although it has no maker. Four listed
        // and two extra names thus give five ports.
        const QStringList extra{"/dev/pts/4", "/dev/ttyS0"};
        const QList<PortInfo> ports = withCandidates(listed, extra);
        QStringList names;
        QList<bool> candidates;
        for (const PortInfo &p : ports) {
            names << p.name;
            candidates << p.candidate;
        }
        QCOMPARE(names, (QStringList{"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyACM1", "/dev/pts/4"}));
        QCOMPARE(candidates, (QList<bool>{true, true, false, true, true}));
    }

    void environmentPortsReachTheList()
    {
        qputenv("QV_EXTRA_PORTS", "/dev/null:/dev/zero");
        const QList<PortInfo> ports = listSerialPorts();
        // Unset before the first check, because a failing check returns from the method at once
        // and would leave the variable set for later tests.
        qunsetenv("QV_EXTRA_PORTS");
        QVERIFY(ports.size() >= 2);
        // The machine's own ports may come first in any number, so the extra ones are counted from
        // the end.
        QCOMPARE(ports.at(ports.size() - 2).name, QStringLiteral("/dev/null"));
        QCOMPARE(ports.last().name, QStringLiteral("/dev/zero"));
        QVERIFY(ports.last().candidate);
    }

    // Plugged in means the path is there now: a missing name, or a link whose target went,
    // is left out of the present ports (the command-line list keeps every name it was given).
    void presentPortsNeedTheirPath()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyGone"));
        // The target is never created, so the link exists but leads nowhere.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), link));
        const QString missing = dir.filePath(QStringLiteral("ttyMissing"));
        qputenv("QV_EXTRA_PORTS", QStringLiteral("/dev/null:%1:%2").arg(missing, link).toLocal8Bit());
        const QList<PortInfo> present = listPresentPorts();
        const QList<PortInfo> named = listSerialPorts();
        qunsetenv("QV_EXTRA_PORTS");
        // /dev/null was given first of three names and is last here because the two behind it were
        // dropped.
        QCOMPARE(present.last().name, QStringLiteral("/dev/null"));
        QVERIFY(std::none_of(present.begin(), present.end(), [&](const PortInfo &p) { return p.name == missing || p.name == link; }));
        QVERIFY(named.size() >= 3);
        QCOMPARE(named.at(named.size() - 2).name, missing);
        QCOMPARE(named.last().name, link);
    }
};

QTEST_GUILESS_MAIN(TestPortList)
#include "test_port_list.moc"
