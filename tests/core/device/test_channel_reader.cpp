/*
 * Runs ChannelReader against a scripted device and checks what it asks, what it makes of the
 * answers and how long it waits. init() installs a transport factory and a delay source before a
 * reader is created; the transports share one Script, which supplies the answers and records the
 * commands. A test usually fills the Script, awaits changeChannel(), then compares the result, the
 * reader's params and key texts, the commands and the recorded waits. The last tests interrupt a
 * read by stopping it, deleting the reader or starting another read.
 */
#include "catalog/ModelCatalog.h"
#include "device/ChannelReader.h"
#include "keys/KeyCatalog.h"
#include "link/Transport.h"
#include "link/TransportFactory.h"
#include "platform/Delay.h"

#include <QCoroTask>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace qv;

namespace {

// A device that answers each command with scripted replies (a list of chunks each); a command
// with several replies uses them in turn and then keeps the last. Records every command.
struct Script
{
    // Taken by write() and received(), so commands can be recorded on one thread and read on
    // another. answer() does not take it, so replies are to be queued before a read starts.
    QMutex mutex;
    // The key is the exact bytes of a single write, including a closing ";" where the command has
    // one.
    QMap<QByteArray, QList<QList<QByteArray>>> replies;
    QList<QByteArray> commands;
    // Makes open() fail, so no command reaches the script at all.
    bool refuseOpen = false;

    // Calling this twice for one command queues a second reply for the next time it is sent; it
    // does not replace the first.
    void answer(const QByteArray &command, QList<QByteArray> chunks)
    {
        replies[command].append(chunks);
    }
    // Hands out a copy made under the lock, so the caller can compare it while no lock is held.
    QStringList received()
    {
        QMutexLocker lock(&mutex);
        QStringList list;
        for (const QByteArray &c : commands)
            list << QString::fromLatin1(c);
        return list;
    }
};

// Plays a port on top of the shared Script. The shared pointer keeps the script alive for as long
// as a transport uses it, while the chunks still to be read belong to each transport.
class ScriptedTransport : public Transport
{
public:
    ScriptedTransport(QString name, std::shared_ptr<Script> script)
        : m_name(std::move(name))
        , m_script(std::move(script))
    {
    }
    QString portName() const override { return m_name; }
    LinkError open(OpenMode) override
    {
        if (m_script->refuseOpen)
            return LinkError::make(LinkError::Kind::NotOpen, QStringLiteral("refused"));
        m_open = true;
        return {};
    }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    QString usbProduct() const override { return {}; }
    LinkError configure(const PortSettings &) override { return {}; }
    LinkError setDtr(bool) override { return {}; }
    LinkError discardInput() override { return {}; }
    LinkError write(const char *data, qsizetype size, qsizetype &written) override
    {
        const QByteArray bytes(data, size);
        written = size;
        QMutexLocker lock(&m_script->mutex);
        m_script->commands << bytes;
        // Looking up an unknown command creates an empty queue, and nothing is then added to the
        // input: that is how a device that does not answer is played.
        QList<QList<QByteArray>> &queue = m_script->replies[bytes];
        // A reply is used up only while another one follows it. With "v1.2" and "12" queued, the
        // first write gets "v1.2", and the second and later ones get "12". The new reply replaces
        // chunks not yet read.
        if (!queue.isEmpty())
            m_pending = queue.size() > 1 ? queue.takeFirst() : queue.first();
        return {};
    }
    LinkError waitForInput(int ms) override
    {
        // With nothing to read, the full time is really slept, as on a silent port; this does not
        // go through the recorded delays.
        if (m_pending.isEmpty())
            QThread::msleep(ulong(ms));
        return {};
    }
    LinkError readWaiting(QByteArray &out) override
    {
        // Hands over one chunk per call, so a line split between chunks arrives in pieces and the
        // reader has to join them.
        if (!m_pending.isEmpty())
            out += m_pending.takeFirst();
        return {};
    }

private:
    QString m_name;
    std::shared_ptr<Script> m_script;
    QList<QByteArray> m_pending;
    bool m_open = false;
};

// Records every wait; skips them, except that the dump's listening time passes for real
// (shortened), so the chunks of a dump have time to arrive.
class DumpFriendlyDelays : public DelaySource
{
public:
    // The delay source is global, so the object registers itself here and its destructor takes it
    // out again. Only one should exist at a time.
    DumpFriendlyDelays() { setDelaySource(this); }
    ~DumpFriendlyDelays() override { setDelaySource(nullptr); }
    QCoro::Task<void> wait(int ms) override
    {
        // Records the time asked for and not the time spent, so the tests still see 1500 where
        // only 400 ms pass.
        waits << ms;
        co_await realWaitMs(ms == 1500 ? 400 : 0);
    }
    QList<int> waits;
};

// Runs an event loop until the task is done, so timers and queued calls are served meanwhile. The
// task is taken by value, which is why stored tasks are moved in.
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

const ModelDescription &model(const char *id)
{
    return *ModelCatalog::find(QString::fromLatin1(id));
}

} // namespace

class TestChannelReader : public QObject
{
    Q_OBJECT

    std::shared_ptr<Script> script;
    std::unique_ptr<DumpFriendlyDelays> delays;

private Q_SLOTS:
    void init()
    {
        // A new Script for each test, so neither replies nor recorded commands carry over to the
        // next.
        script = std::make_shared<Script>();
        // The lambda captures this local copy, so the factory shares ownership of the script and
        // does not reach it through the test object.
        auto s = script;
        setTransportFactory([s](const QString &name, LinkError *) -> std::unique_ptr<Transport> {
            return std::make_unique<ScriptedTransport>(name, s);
        });
        delays = std::make_unique<DumpFriendlyDelays>();
    }

    void cleanup()
    {
        // Removes the delay source and then the factory, so nothing made for this test stays
        // registered globally.
        delays.reset();
        setTransportFactory({});
    }

    void kiroChannelB()
    {
        script->answer("version", {"31\r\n"});
        script->answer("keyboard", {"255\r\n"});
        // Joined, the chunks read 24097, 290255, 540129, 242255, 297255 and 2982. Three digits
        // name the cell and the rest is its value: cell 240 holds 97, the code of "a", and cell
        // 540 holds 129, L-Shift. Together they give "Right" its text, although the two lines are
        // apart.
        script->answer("read200;", {"2409", "7\r\n290255\r\n54", "0129\r\n242255\r\n297255\r\n", "2982\r\n"});
        ChannelReader reader(model("qv-kiro"), QStringLiteral("/dev/fake0"));
        // The scripted dumps contain only a few of a channel's cells, so the reader is told to
        // accept an incomplete one.
        reader.acceptPartialDumps();
        // Connected before the read starts, so that no update is missed.
        QSignalSpy keys(&reader, &ChannelReader::keyUpdated);
        const ChannelReadResult result = await(reader.changeChannel("B"));
        QVERIFY(result.ok());
        QCOMPARE(result.keyLines, 3);
        QCOMPARE(keys.count(), 3);
        QCOMPARE(script->received(), QStringList({"version", "keyboard", "read200;"}));
        QCOMPARE(reader.keyTexts().value("Right"), QString("Right : L-Shift + a"));
        QCOMPARE(reader.keyTexts().value("1"), QString()); // not in the dump: unchanged
        // Channels are kept counting from 0: "B" is stored as 1 but requested as "read200;".
        QCOMPARE(reader.params().value("channel"), 1);
        QCOMPARE(reader.params().value("version"), 31);
        QCOMPARE(reader.params().value("keyboard"), 0);
        QCOMPARE(reader.params().value("wheelVel"), 0);
        QCOMPARE(reader.params().value("mouseVel"), 50);
        QCOMPARE(reader.params().value("mode"), 2);
        QCOMPARE(reader.layout(), 0);
        QCOMPARE(reader.layoutLabels(), KeyCatalog::labels(0, 0));
        // A pause after each answer, the dump's own waits, then a second before the port is left.
        QCOMPARE(delays->waits, QList<int>({100, 100, 100, 1500, 1500, 1000}));
    }

    void ravoChannel7()
    {
        script->answer("version", {"12\r\n"});
        script->answer("releaseWait", {"40\r\n"});
        script->answer("keyboard", {"2\r\n"});
        // Ravo's cells have four digits: 160197 is cell 1601 with 97, and 2601129 is cell 2601
        // with 129. Both belong to button 2, which becomes L-Shift + q because layout 2 puts "q"
        // on code 97.
        script->answer("channel07;", {"00040\r\n04002\r\n1600298\r\n160197\r\n2601129\r\n"});
        ChannelReader reader(model("qv-ravo"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        const ChannelReadResult result = await(reader.changeChannel("7"));
        QVERIFY(result.ok());
        QCOMPARE(script->received(), QStringList({"version", "releaseWait", "keyboard", "channel07;"}));
        QCOMPARE(reader.params().value("channel"), 6);
        QCOMPARE(reader.params().value("releaseWait"), 40);
        QCOMPARE(reader.params().value("keyboard"), 2);
        QCOMPARE(reader.params().value("mode"), 2);
        QCOMPARE(reader.keyTexts().value("1"), QString("1 : Macro.11"));
        QCOMPARE(reader.keyTexts().value("2"), QString("2 : L-Shift + q")); // AZERTY
        QCOMPARE(reader.codeList().size(), 253);
        // The pauses depend on the model: 10 ms after each single value and 100 ms at the end,
        // where kiro waits 100 and 1000.
        QCOMPARE(delays->waits, QList<int>({10, 10, 10, 100, 1500, 1500, 100}));
    }

    void channel10Request()
    {
        script->answer("version", {"1"});
        script->answer("releaseWait", {"1"});
        script->answer("keyboard", {"0"});
        ChannelReader reader(model("qv-ravo"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        await(reader.changeChannel("10"));
        // The number is padded to two digits, so 7 asks for "channel07;" and 10 needs no zero.
        // This request has no scripted dump, so only the command and the stored channel are
        // checked, not the result.
        QCOMPARE(script->received().last(), QString("channel10;"));
        QCOMPARE(reader.params().value("channel"), 9);
    }

    void vellIgnoresTheChannelText()
    {
        script->answer("version", {"5"});
        script->answer("keyboard", {"0"});
        // Cell 142 with value 5, which becomes the wheel speed.
        script->answer("read100;", {"1425\r\n"});
        ChannelReader reader(model("qv-vell"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        QVERIFY(await(reader.changeChannel(QString())).ok());
        QCOMPARE(script->received().last(), QString("read100;"));
        QCOMPARE(reader.params().value("wheelVel"), 5);
    }

    // The layout a "keyboard" answer chooses; an unknown one keeps the previous read's.
    void keyboardLayouts_data()
    {
        QTest::addColumn<QList<int>>("answers"); // one read each
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("labelOf97");
        QTest::newRow("255 is qwerty") << QList<int>{255} << 0 << "a";
        QTest::newRow("0 is qwerty") << QList<int>{0} << 0 << "a";
        QTest::newRow("azerty") << QList<int>{2} << 2 << "q";
        // A new reader starts with layout 1, so an unknown answer on the first read leaves that in
        // place.
        QTest::newRow("7 at first keeps jis") << QList<int>{7} << 1 << "a";
        QTest::newRow("7 keeps azerty") << QList<int>{2, 7} << 2 << "q";
        // 255 is not treated as unknown: it selects layout 0 even after another layout was chosen.
        QTest::newRow("qwertz then 255") << QList<int>{3, 255} << 0 << "a";
    }

    void keyboardLayouts()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, layout);
        QFETCH(QString, labelOf97);
        script->answer("version", {"1"});
        for (int a : answers)
            script->answer("keyboard", {QByteArray::number(a) + "\r\n"});
        // One dump serves both reads, since the last reply stays in the queue. Cell 100 with 97 is
        // button 1, whose label then depends on the layout alone.
        script->answer("read100;", {"10097\r\n"});
        ChannelReader reader(model("qv-tarn"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        for (int i = 0; i < answers.size(); ++i)
            QVERIFY(await(reader.changeChannel("A")).ok());
        QCOMPARE(reader.layout(), layout);
        // The parameter holds the layout in use, not the raw answer: 255 is kept as 0, and a first
        // 7 as 1.
        QCOMPARE(reader.params().value("keyboard"), layout);
        QCOMPARE(reader.keyTexts().value("1"), "1 : " + labelOf97);
    }

    void nonNumberAnswerIsNoAnswer()
    {
        // "v1.2" is not a number, so the question is put again and the second reply, 12, is the
        // one used. The commands below therefore contain "version" twice.
        script->answer("version", {"v1.2\r\n"});
        script->answer("version", {"12\r\n"});
        script->answer("keyboard", {"0"});
        script->answer("read100;", {"10097\n"});
        ChannelReader reader(model("qv-kiro"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        QVERIFY(await(reader.changeChannel("A")).ok());
        QCOMPARE(script->received(), QStringList({"version", "version", "keyboard", "read100;"}));
        QCOMPARE(reader.params().value("version"), 12);
    }

    void silentDeviceGivesUp()
    {
        script->refuseOpen = true;
        ChannelReader reader(model("qv-kiro"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        // Set to something other than 0 beforehand, so the 0 expected at the end shows that the
        // failed read reset it.
        reader.setParam("version", 9);
        const ChannelReadResult result = await(reader.changeChannel("B"));
        QCOMPARE(result.status, ChannelReadResult::Status::Failed);
        QCOMPARE(result.messageKey, QString("main2.readError"));
        // This constructor makes a list of that many 100s: one wait for each attempt at the first
        // value, and none for later steps.
        QCOMPARE(delays->waits, QList<int>(ChannelReader::MaxSingleValueAttempts, 100));
        QCOMPARE(reader.params().value("version"), 0);
        QVERIFY(!reader.isReading());
    }

    // The single values are answered but "read100;" has no reply, so the read fails at the dump,
    // with the same message as a device that never answered.
    void emptyDumpFails()
    {
        script->answer("version", {"1"});
        script->answer("keyboard", {"0"});
        ChannelReader reader(model("qv-morv"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        const ChannelReadResult result = await(reader.changeChannel("A"));
        QCOMPARE(result.status, ChannelReadResult::Status::Failed);
        QCOMPARE(result.messageKey, QString("main2.readError"));
    }

    // The read ends (and busy may be cleared) also when no key line came.
    void dumpWithoutKeyLines()
    {
        script->answer("version", {"1"});
        script->answer("keyboard", {"0"});
        // Both lines are parameters, 73 for the mouse speed and 255 for a led cell that is shown
        // as 1. The read succeeds with no key lines and no keyUpdated signal.
        script->answer("read100;", {"19773\r\n901255\r\n"});
        ChannelReader reader(model("qv-morv"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        QSignalSpy keys(&reader, &ChannelReader::keyUpdated);
        const ChannelReadResult result = await(reader.changeChannel("A"));
        QVERIFY(result.ok());
        QCOMPARE(result.keyLines, 0);
        QCOMPARE(keys.count(), 0);
        QCOMPARE(reader.params().value("mouseVel"), 73);
        QCOMPARE(reader.params().value("led"), 1);
    }

    // "C" is not a channel of this model. The read fails before a command is sent, and the stored
    // channel stays at 0.
    void unknownChannelSendsNothing()
    {
        ChannelReader reader(model("qv-kiro"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        const ChannelReadResult result = await(reader.changeChannel("C"));
        QCOMPARE(result.status, ChannelReadResult::Status::Failed);
        QVERIFY(script->received().isEmpty());
        QCOMPARE(reader.params().value("channel"), 0);
    }

    void stopEndsTheRead()
    {
        script->refuseOpen = true;
        ChannelReader reader(model("qv-kiro"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        // A QCoro task starts running when it is called, so a read is already under way when
        // stop() comes. It must end as Stopped, not go through its remaining attempts and report
        // Failed.
        QCoro::Task<ChannelReadResult> task = reader.changeChannel("A");
        reader.stop();
        QCOMPARE(await(std::move(task)).status, ChannelReadResult::Status::Stopped);
        QVERIFY(delays->waits.size() <= 1);
    }

    void destroyedReaderStopsAsking()
    {
        script->answer("version", {"1"});
        script->answer("keyboard", {"0"});
        // Created with new so that it can be deleted while its task is still unfinished. The task
        // outlives the reader and must still end, as Stopped, with at most one command sent.
        auto *reader = new ChannelReader(model("qv-kiro"), QStringLiteral("/dev/fake0"));
        QCoro::Task<ChannelReadResult> task = reader->changeChannel("A");
        delete reader;
        QCOMPARE(await(std::move(task)).status, ChannelReadResult::Status::Stopped);
        QVERIFY(script->received().size() <= 1);
    }

    void newerReadTakesOver()
    {
        script->answer("version", {"1"});
        script->answer("keyboard", {"0"});
        script->answer("read200;", {"24097\n"});
        ChannelReader reader(model("qv-kiro"), QStringLiteral("/dev/fake0"));
        reader.acceptPartialDumps();
        // Both reads are started before either is awaited, so the second one meets the first in
        // progress.
        QCoro::Task<ChannelReadResult> first = reader.changeChannel("A");
        QCoro::Task<ChannelReadResult> second = reader.changeChannel("B");
        QCOMPARE(await(std::move(first)).status, ChannelReadResult::Status::Stopped);
        QVERIFY(await(std::move(second)).ok());
        // The first read is given up before it asks for channel A's dump, so the params and key
        // texts below come from channel B alone.
        QVERIFY(!script->received().contains("read100;"));
        QCOMPARE(reader.params().value("channel"), 1);
        QCOMPARE(reader.keyTexts().value("Right"), QString("Right : a"));
    }
};

// QCoreApplication supplies the event loop that await() depends on; no window system is needed.
QTEST_GUILESS_MAIN(TestChannelReader)
#include "test_channel_reader.moc"
