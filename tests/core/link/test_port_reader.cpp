// The reader over a real pseudo-terminal, where it watches the port on the event loop: what the
// other end writes arrives as chunks, a port hung up mid-read ends the read with an error instead
// of waking the loop for ever, and a stopped reader reads nothing more.
#include "link/PortReader.h"
#include "link/PtyTransport.h"

#include <QCoroTask>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace qv;

namespace {

// The controlling side of a pseudo-terminal; the reader's transport opens the other side.
struct PtyPair
{
    int master = -1;
    QString slaveName;

    PtyPair()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slaveName = QString::fromLocal8Bit(::ptsname(master));
    }
    ~PtyPair() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    void send(const QByteArray &bytes) const { QCOMPARE(::write(master, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size())); }
};

template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestPortReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chunksAsTheyCome()
    {
        PtyPair pty;
        QVERIFY(!pty.slaveName.isEmpty());
        PtyTransport transport(pty.slaveName, QString());
        QVERIFY(transport.open(OpenMode::ReadWrite).ok());
        QVERIFY(transport.configure(PortSettings{}).ok());
        QVERIFY(transport.descriptor() >= 0);
        PortReader reader(transport);
        reader.start();

        pty.send("ready;");
        const std::optional<PortReader::Event> first = run(reader.next(2000));
        QVERIFY(first);
        QVERIFY(first->error.ok());
        QCOMPARE(first->chunk, QByteArray("ready;"));

        // Nothing more waiting: the time limit ends the wait with nothing.
        QVERIFY(!run(reader.next(50)));

        pty.send("12;");
        const std::optional<PortReader::Event> second = run(reader.next(2000));
        QVERIFY(second);
        QCOMPARE(second->chunk, QByteArray("12;"));

        run(reader.stop());
        pty.send("late;");
        QTest::qWait(50);
        QVERIFY(!run(reader.next(50)));
        QVERIFY(reader.takeAll().empty());
        transport.close();
    }

    void hangUpEndsTheRead()
    {
        PtyPair pty;
        QVERIFY(!pty.slaveName.isEmpty());
        PtyTransport transport(pty.slaveName, QString());
        QVERIFY(transport.open(OpenMode::ReadWrite).ok());
        PortReader reader(transport);
        reader.start();

        pty.closeMaster();
        const std::optional<PortReader::Event> event = run(reader.next(2000));
        QVERIFY(event);
        QVERIFY(!event->error.ok());
        QCOMPARE(event->error.kind, LinkError::Kind::DeviceGone);
        // The reader has ended: the next wait returns at once with nothing.
        QVERIFY(!run(reader.next(5000)));
        run(reader.stop());
        transport.close();
    }
};

QTEST_GUILESS_MAIN(TestPortReader)
#include "test_port_reader.moc"
