// Before an operation writes, the device on the port must be the model it was made for: a port
// name taken over by another model gets one "ready;" and nothing else. The port is a link the
// test points at one simulator or another, as a name is handed to another device.
#include "DeviceFaults.h"
#include "FakeTransport.h"
#include "RecordingDelaySource.h"
#include "ForeignPortLock.h"
#include "SettingsTestSupport.h"

#include "device/RecordWrite.h"
#include "device/StickCalibration.h"
#include "macro/MacroStore.h"
#include "macro/MacroTarget.h"
#include "macro/MacroWrite.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetFile.h"
#include "settings/SettingsTexts.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

using Operation = std::function<QCoro::Task<bool>(SettingsModel &)>;

QCoro::Task<bool> writeKey(SettingsModel &model)
{
    const KeyAssignment key{QStringLiteral("1"), QStringLiteral("a")};
    co_return co_await model.updateKey(key, true);
}

QCoro::Task<bool> changeMode(SettingsModel &model)
{
    const QString entry = model.choices(QStringLiteral("mode")).value(1);
    co_return co_await model.change(QStringLiteral("mode"), entry);
}

QCoro::Task<bool> loadPreset(SettingsModel &model)
{
    co_return co_await model.loadPreset(PresetFile::parse(QString::fromUtf8(wholeKiroPreset())));
}

QCoro::Task<bool> clearKeys(SettingsModel &model)
{
    co_await model.allKeyClear();
    // It answers whether it was confirmed; what was cleared is in notTaken().
    co_return model.notTaken().isEmpty();
}

// A Kiro and a Ravo, and the name the tool was given, leading to either.
struct SwappedPort
{
    SimDevice kiro{QStringLiteral("qv-kiro")};
    SimDevice ravo{QStringLiteral("qv-ravo")};
    QTemporaryDir dir;
    QString name;

    bool start()
    {
        name = dir.filePath(QStringLiteral("ttyKeypad"));
        return kiro.start() && ravo.start() && pointAt(kiro);
    }
    bool pointAt(const SimDevice &sim)
    {
        QFile::remove(name);
        return QFile::link(sim.portName(), name);
    }
};

// Runs every wait at once, and plays a port that changes hands: after the first check's pause
// every write fails (without losing the port); after the pause that follows the retries, the
// writes go through again and another model answers, as an unplug and a new device under the
// same name would.
class HandOverAfterFailure : public RecordingDelaySource
{
public:
    explicit HandOverAfterFailure(std::shared_ptr<FakePort> port) : m_port(std::move(port)) {}
    QCoro::Task<void> wait(int ms) override
    {
        {
            QMutexLocker lock(&m_port->mutex);
            if (m_step == 0 && ms == 100) {
                m_port->writeError = LinkError::make(LinkError::Kind::Failed, QStringLiteral("write: Resource temporarily unavailable"));
                m_step = 1;
            } else if (m_step == 1 && ms == 200) {
                m_port->writeError = LinkError::none();
                m_port->replyChunks = {QByteArrayLiteral("qv-ravo")};
                m_step = 2;
            }
        }
        co_await RecordingDelaySource::wait(ms);
    }

private:
    std::shared_ptr<FakePort> m_port;
    int m_step = 0;
};

} // namespace

class TestWriteDeviceCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsScreenOperations_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("key write") << Operation(writeKey);
        QTest::newRow("mode change") << Operation(changeMode);
        QTest::newRow("preset load") << Operation(loadPreset);
        QTest::newRow("All Key Clear") << Operation(clearKeys);
    }
    // A settings screen whose device changed writes nothing and says so; once its own device is
    // back, the same operation goes through.
    void settingsScreenOperations()
    {
        QFETCH(Operation, operation);
        SimPaceDelaySource delays;
        SwappedPort port;
        QVERIFY2(port.start(), qPrintable(port.kiro.errorText() + port.ravo.errorText()));
        ScriptedPrompts prompts;
        prompts.confirmAnswer = true;
        SettingsModel model(*ModelCatalog::find(QStringLiteral("qv-kiro")), port.name);
        model.setPrompts(&prompts);
        QVERIFY(QCoro::waitFor(model.changeChannel(QStringLiteral("A"))));
        const int kiroHeard = int(port.kiro.receivedCommands().size());

        QVERIFY(port.pointAt(port.ravo));
        QVERIFY(!QCoro::waitFor(operation(model)));
        QCOMPARE(port.ravo.commandsBeforeMarker(port.name), QStringList{QStringLiteral("ready;")});
        QVERIFY(model.deviceChanged());
        QCOMPARE(model.otherModel(), QStringLiteral("qv-ravo"));
        QCOMPARE(model.message(), SettingsTexts::text(QStringLiteral("main2.deviceChanged")));
        QVERIFY(!model.busy());
        QCOMPARE(port.kiro.receivedCommands().size(), kiroHeard);

        QVERIFY(port.pointAt(port.kiro));
        QVERIFY(QCoro::waitFor(operation(model)));
        QVERIFY(!model.deviceChanged());
        QVERIFY(port.kiro.waitForCommands(kiroHeard + 2));
        const QStringList heard = port.kiro.receivedCommands().mid(kiroHeard);
        QVERIFY(heard.size() > 1);
        QCOMPARE(heard.first(), QStringLiteral("ready;"));
        QCOMPARE(heard.count(QStringLiteral("ready;")), 1); // one check per operation, not per cell
    }

    // Another program has the port: the screen's write waits its bounded time, sends nothing and
    // says why; the port is not taken for lost.
    void busyPortWritesNothing()
    {
        SimPaceDelaySource delays;
        SimSettings device(QStringLiteral("qv-kiro"));
        QString error;
        QVERIFY2(device.start(&error), qPrintable(error));
        device.read(QStringLiteral("A"));
        ForeignPortLock other;
        QVERIFY(other.take(device.sim.portName()));

        QVERIFY(!QCoro::waitFor(writeKey(*device.model)));
        QCOMPARE(device.model->message(), SettingsTexts::text(QStringLiteral("main2.portBusy")));
        QVERIFY(!device.model->deviceChanged());
        QVERIFY(!device.model->busy());

        other.release();
        // The other program's lock kept a marker out too; sent now, it comes first.
        QCOMPARE(device.sim.commandsBeforeMarker().mid(device.sent), QStringList());
        QVERIFY(QCoro::waitFor(writeKey(*device.model)));
        QCOMPARE(device.received(6), QStringList({"marker;", "ready;", "10097;", "1500;", "4000;", "complete;"}));
    }

    // A write that failed (the port was not lost) means the next one opens the port anew: the
    // device is asked again before it, and another one there gets nothing more.
    void askedAgainAfterAFailedWrite()
    {
        std::shared_ptr<FakePort> port = FakeTransport::install();
        const auto restore = qScopeGuard([] { FakeTransport::uninstall(); });
        port->replyChunks = {QByteArrayLiteral("qv-kiro")};
        HandOverAfterFailure delays(port);
        SettingsModel settings(*ModelCatalog::find(QStringLiteral("qv-kiro")), QStringLiteral("/dev/ttyFAKE0"));

        QVERIFY(!QCoro::waitFor(writeKey(settings)));
        QStringList writes;
        for (const QByteArray &bytes : port->writes)
            writes << QString::fromLatin1(bytes);
        QCOMPARE(writes, QStringList(2, QStringLiteral("ready;")));
        QVERIFY(settings.deviceChanged());
        QCOMPARE(settings.message(), SettingsTexts::text(QStringLiteral("main2.deviceChanged")));
        QVERIFY(!settings.busy());
    }

    // The tools outside the settings screen: the macro write, the stick's return to defaults and
    // a restore check the device the same way.
    void otherWritingOperations()
    {
        SimPaceDelaySource delays;
        SwappedPort port;
        QVERIFY2(port.start(), qPrintable(port.kiro.errorText() + port.ravo.errorText()));
        const ModelDescription &kiro = *ModelCatalog::find(QStringLiteral("qv-kiro"));
        QTemporaryDir backupDir;
        DeviceBackup backup(kiro, port.name);
        const QString folder = backupDir.filePath(QStringLiteral("backup"));
        QVERIFY(QCoro::waitFor(backup.backup(folder)).ok());
        QVERIFY(port.pointAt(port.ravo));

        const RestoreResult restored = QCoro::waitFor(backup.restore(folder));
        QCOMPARE(restored.deviceCheck, DeviceCheck::Outcome::OtherModel);
        QCOMPARE(restored.answeredModel, QStringLiteral("qv-ravo"));
        QVERIFY(restored.restored.isEmpty());

        const StickResult stick = QCoro::waitFor(StickCalibration::defaults(port.name, kiro.id));
        QCOMPARE(stick.outcome, StickOutcome::OtherDevice);

        QTemporaryDir macroDir;
        Macro macro;
        macro.commands = QStringList{QStringLiteral("Write Key => a")};
        const MacroWrite::Result written = QCoro::waitFor(
            MacroWrite::write(port.name, macro, *MacroTarget::forModelLayout(kiro.id, 0), 1, MacroStore(macroDir.path())));
        QCOMPARE(written.outcome, MacroWrite::Outcome::OtherDevice);
        QVERIFY(!QFile::exists(MacroStore(macroDir.path()).pathOf(MacroStore::slotFileName(1))));

        QCOMPARE(port.ravo.commandsBeforeMarker(port.name), QStringList(3, QStringLiteral("ready;")));
    }
};

QTEST_GUILESS_MAIN(TestWriteDeviceCheck)
#include "test_write_device_check.moc"
