#pragma once

#include "link/Transport.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>

#include <memory>

namespace qv::test {

// A transport that behaves as a test tells it: refuses to open, answers with given chunks, stays
// silent, or fails. Every transport made by install() shares one FakePort, which records what the
// exchanges did.
struct FakePort
{
    // Behaviour.
    LinkError openError;              // not ok: every open fails with it
    QString usbProduct;
    LinkError dtrError;               // e.g. NotSupported, as on a pseudo-terminal
    LinkError configureError;
    LinkError writeError;             // not ok: every write fails with it
    int goneAfterWrites = -1;         // >= 0: after that many writes the device is unplugged
                                      // (writes fail as gone, the name no longer opens)
    QList<QByteArray> replyChunks;    // handed out one per read after a write
    LinkError readError;              // reported once the reply chunks are used up
    qsizetype takesAtMost = -1;       // >= 0: a write call takes at most this many bytes
    qsizetype room = -1;              // >= 0: bytes the port takes in all before it is full for good

    // Record (guarded by mutex: reads happen on the reader's worker thread).
    mutable QMutex mutex;
    int openCount = 0;
    int closeCount = 0;
    QList<OpenMode> openModes;
    QList<PortSettings> settings;
    QList<QByteArray> writes;         // one per exchange that wrote, its pieces joined
    QList<qint64> writeTimesMs;       // when each of them began, on `clock`
    QElapsedTimer clock;              // started by install()
    qsizetype taken = 0;              // bytes written in all
    int discardCount = 0;
    int openNow = 0;                  // exchanges holding the port open at this moment
    bool overlapped = false;          // an open while another exchange held the port
};

class FakeTransport : public Transport
{
public:
    FakeTransport(QString name, std::shared_ptr<FakePort> port);
    ~FakeTransport() override;

    // Routes every port name through FakeTransports sharing the returned FakePort (until
    // uninstall(), or the next install).
    static std::shared_ptr<FakePort> install();
    static void uninstall();

    QString portName() const override { return m_name; }
    LinkError open(OpenMode mode) override;
    bool isOpen() const override;
    void close() override;
    QString usbProduct() const override { return m_port->usbProduct; }
    LinkError configure(const PortSettings &settings) override;
    LinkError setDtr(bool on) override;
    LinkError discardInput() override;
    LinkError write(const char *data, qsizetype size, qsizetype &written) override;
    LinkError waitForInput(int ms) override;
    LinkError readWaiting(QByteArray &out) override;

private:
    QString m_name;
    std::shared_ptr<FakePort> m_port;
    int m_nextChunk = 0;
    int m_writeIndex = -1; // this exchange's entry in FakePort::writes
    bool m_written = false;
    bool m_reportedError = false;
    bool m_open = false;
};

} // namespace qv::test
