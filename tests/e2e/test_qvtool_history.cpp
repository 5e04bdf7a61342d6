// qvtool history against the device simulator, in real time: the snapshot a clear leaves, its
// listing, and its way back onto the device.
#include "QvtoolRun.h"
#include "SimDevice.h"

#include "catalog/ModelCatalog.h"
#include "settings/DeviceBackup.h"
#include "settings/PresetFile.h"
#include "settings/SnapshotStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtoolOnDevice;

namespace {

// Slot 1 of the Vell's channel A holds "b", which a clear takes away.
const QByteArray HeldMemory = R"({"100": 98})";

QStringList memoryArgs(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("memory.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(HeldMemory);
    return {QStringLiteral("--memory"), path};
}

QHash<QString, QString> documents(const QTemporaryDir &dir)
{
    return {{QStringLiteral("QV_DOCUMENTS_DIR"), dir.path()}};
}

// The commands `sim` got from its `from`th on, proven complete by a marker.
QStringList commandsFrom(const SimDevice &sim, qsizetype from)
{
    QStringList commands = sim.commandsBeforeMarker();
    return commands.mid(from);
}

// A snapshot of one blank channel of `modelId` in the user folder of `documentsDir`.
QString blankSnapshot(const QString &documentsDir, const QString &modelId)
{
    const ModelDescription &model = *ModelCatalog::find(modelId);
    QList<QPair<QString, QString>> keys;
    for (const QString &slot : model.functions)
        keys.append({slot, QString()});
    QList<QPair<QString, int>> params;
    for (const QString &key : model.presetOrder)
        params.append({key, 0});
    BackupContents contents;
    contents.manifest.modelId = modelId;
    contents.manifest.channels = QStringList{model.channels.first()};
    contents.presetTexts = QStringList{PresetFile::compose(modelId, keys, params)};
    const SnapshotStore::Taken taken =
        SnapshotStore::take(documentsDir + QStringLiteral("/qvsettingtool"), contents, SnapshotStore::Action::PresetLoad);
    return taken.snapshot ? taken.snapshot->id : QString();
}

} // namespace

class TestQvtoolHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A clear leaves a snapshot of what the channel held; `history list` shows it (text and
    // JSON); `history restore` writes it back with the very commands a restore of its folder
    // sends, and the device holds what it held before the clear.
    void clearListRestore()
    {
        QTemporaryDir docs, twinDocs, simFiles;
        SimDevice sim("qv-vell", memoryArgs(simFiles));
        SimDevice twin("qv-vell", memoryArgs(simFiles));
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QVERIFY2(twin.start(), qPrintable(twin.errorText()));
        QCOMPARE(sim.cells().value(100), 98);

        const QStringList clear{"clear-keys", "--yes", "--channel", "A", "--port"};
        QCOMPARE(runQvtoolOnDevice(clear + QStringList{sim.portName()}, {}, documents(docs)).exitCode, 0);
        QCOMPARE(runQvtoolOnDevice(clear + QStringList{twin.portName()}, {}, documents(twinDocs)).exitCode, 0);
        QVERIFY(sim.cells().value(100) != 98);

        QvtoolRun run = runQvtoolOnDevice({"history", "list"}, {}, documents(docs));
        QCOMPARE(run.exitCode, 0);
        const QStringList fields = run.out.split('\t');
        QCOMPARE(fields.size(), 5);
        const QString id = fields.at(0);
        QVERIFY2(QRegularExpression("^\\d{8}-\\d{6}-\\d{3}$").match(id).hasMatch(), qPrintable(run.out));
        QCOMPARE(fields.mid(1, 1) + fields.mid(3), QStringList({"qv-vell", "allKeyClear", "A"}));
        QVERIFY(QDateTime::fromString(fields.at(2), "yyyy-MM-dd HH:mm:ss").isValid());

        run = runQvtoolOnDevice({"history", "list", "--model", "qv-vell", "--json"}, {}, documents(docs));
        QCOMPARE(run.exitCode, 0);
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(report.value("version").toInt(), 1);
        const QJsonObject entry = report.value("snapshots").toArray().first().toObject();
        const QString folder = docs.path() + "/qvsettingtool/history/qv-vell/" + id;
        QCOMPARE(entry, (QJsonObject{{"id", id}, {"model", "qv-vell"}, {"action", "allKeyClear"},
                                     {"date", QDateTime(QDate::fromString(id.left(8), "yyyyMMdd"), QTime::fromString(id.mid(9, 6), "HHmmss"), Qt::UTC).toString(Qt::ISODate)},
                                     {"channels", QJsonArray{"A"}}, {"folder", folder}}));
        QCOMPARE(runQvtoolOnDevice({"history", "list", "--model", "qv-kiro"}, {}, documents(docs)).out, QString());

        const qsizetype simBefore = sim.commandsBeforeMarker().size() + 1;
        run = runQvtoolOnDevice({"history", "restore", "--port", sim.portName(), id}, {}, documents(docs));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Restored channels: A"));
        QCOMPARE(sim.cells().value(100), 98);
        const QStringList restoreCommands = commandsFrom(sim, simBefore);

        const qsizetype twinBefore = twin.commandsBeforeMarker().size() + 1;
        run = runQvtoolOnDevice({"restore", "--port", twin.portName(), folder}, {}, documents(twinDocs));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(restoreCommands, commandsFrom(twin, twinBefore));
        QCOMPARE(restoreCommands.first(), QStringLiteral("ready;"));
        QCOMPARE(twin.cells(), sim.cells());

        // The restore kept what it wrote over, newest first.
        run = runQvtoolOnDevice({"history", "list"}, {}, documents(docs));
        const QStringList lines = run.out.split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first().section('\t', 3), QStringLiteral("restore\tA"));
        QCOMPARE(lines.last().section('\t', 0, 0), id);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("simArgs"); // a device that fails: the command may say more than one line
        QTest::newRow("list of an unknown model") << QStringList{"history", "list", "--model", "qv-none"} << 2 << "unknown model \"qv-none\"" << QStringList();
        QTest::newRow("list with an argument") << QStringList{"history", "list", "extra"} << 2 << "unexpected argument \"extra\"" << QStringList();
        QTest::newRow("restore without an ID") << QStringList{"history", "restore", "--port", "PORT"} << 2 << "give --port P and one ID" << QStringList();
        QTest::newRow("restore of an unknown ID") << QStringList{"history", "restore", "--port", "PORT", "20200101-000000-000"} << 2
                                                  << "no snapshot \"20200101-000000-000\"" << QStringList();
        QTest::newRow("restore of a path") << QStringList{"history", "restore", "--port", "PORT", "../qv-kiro/KIRO"} << 2
                                           << "no snapshot \"../qv-kiro/" << QStringList();
        QTest::newRow("another model's snapshot") << QStringList{"history", "restore", "--port", "PORT", "VELL"} << 2
                                                  << "this backup is of another model (qv-vell)" << QStringList();
        // A device that fails is 1: silent from the start, or gone once the restore has begun.
        QTest::newRow("silent device") << QStringList{"history", "restore", "--port", "PORT", "KIRO"} << 1 << "qvtool history restore: "
                                       << QStringList{"--silent"};
        QTest::newRow("device gone mid-restore") << QStringList{"history", "restore", "--port", "PORT", "KIRO"} << 1
                                                 << "qvtool history restore: Not restored: A" << QStringList{"--vanish-after", "8"};
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QStringList, simArgs);
        QTemporaryDir docs;
        const QString kiroId = blankSnapshot(docs.path(), "qv-kiro");
        // Another millisecond: the IDs of two models' snapshots never meet here.
        QTest::qWait(2);
        const QString vellId = blankSnapshot(docs.path(), "qv-vell");
        QVERIFY(!kiroId.isEmpty() && !vellId.isEmpty());
        const bool silent = !simArgs.isEmpty();
        SimDevice sim("qv-kiro", simArgs);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        args.replaceInStrings("PORT", sim.portName());
        args.replaceInStrings("KIRO", kiroId);
        args.replaceInStrings("VELL", vellId);
        const QvtoolRun run = runQvtoolOnDevice(args, {}, documents(docs));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(!run.err.contains('\n') || silent, qPrintable(run.err));
        QCOMPARE(run.out, QString());
        // A refusal writes nothing: at most the device was asked which model it is.
        if (!silent) {
            for (const QString &command : sim.commandsBeforeMarker())
                QCOMPARE(command, command == "marker;" ? command : QStringLiteral("ready;"));
        }
        // A restore that got as far as reading kept what the device held before its first write.
        const bool restoreBegan = simArgs.contains("--vanish-after");
        QCOMPARE(SnapshotStore::listAll(docs.path() + "/qvsettingtool").size(), restoreBegan ? 3 : 2);
    }
};

QTEST_GUILESS_MAIN(TestQvtoolHistory)
#include "test_qvtool_history.moc"
