// Device faults × qvtool operations: every cell ends within its operation's bound, with the right
// exit status, one clear line on standard error when it fails, and no claim of work it did not do.
//
// The cells run as separate processes, several at a time, before the rows are checked, so the
// whole matrix takes about as long as its slowest few cells.
//
// "No permission": root opens any device node whatever its mode bits, so when the test runs as
// root the command runs as the user "nobody" (setpriv) on a port whose mode is 000; as any other
// user the mode alone refuses it.
#include "DeviceFaults.h"
#include "ForeignPortLock.h"
#include "FullDisk.h"
#include "LocalVendorServer.h"
#include "SimDevice.h"
#include "StandInUpdater.h"

#include "platform/ArchiveExtract.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

using namespace qv::test;

namespace {

const QString ArchivePath = QStringLiteral("/product/updater/updater.zip");
constexpr int ParallelCells = 6;

// One operation: its command line (PORT, FILE and IMAGE stand for the cell's), the bound it must
// end within, what a success prints first, and which simulator fault cuts it off where.
struct Operation
{
    QString name;
    QStringList args;
    int boundMs;
    QString doneText;      // the start of standard output after a success
    int vanishAfterBytes;  // "gone mid-reply": the device goes away after this many reply bytes
    int vanishAfterCommands; // "gone mid-write": ... at this command
};

const QList<Operation> &operations()
{
    static const QList<Operation> list{
        // 9 bytes: "QV-Kiro" and half of the version.
        {"identify", {"identify", "--port", "PORT"}, 20000, "model: qv-kiro", 9, 1},
        {"read", {"read", "--port", "PORT", "--model", "qv-kiro", "--channel", "A"}, 20000, "model: qv-kiro", 200, 2},
        // A write nobody answers looks sent even when the device was already going: with
        // --verify the read-back shows whether it took, whatever the timing.
        {"set-key",
         {"set-key", "--port", "PORT", "--model", "qv-kiro", "--channel", "A", "--slot", "Right", "--verify", "L-Shift + a"},
         30000, "Right : L-Shift + a", 200, 5},
        {"set", {"set", "--port", "PORT", "--model", "qv-kiro", "--channel", "A", "--verify", "mode", "Mouse"}, 30000,
         "mode: Mouse", 200, 3},
        {"preset load", {"preset", "load", "--port", "PORT", "--model", "qv-kiro", "--channel", "B", "fm"}, 45000,
         "Preset file loaded.", 200, 20},
        {"clear-keys", {"clear-keys", "--port", "PORT", "--model", "qv-kiro", "--channel", "A", "--yes"}, 45000,
         "cleared 41 keys on channel A", 200, 20},
        // 1 byte: the layout's "0", then the writes find no port.
        {"macro write", {"macro", "write", "--port", "PORT", "--model", "qv-kiro", "--slot", "2", "FILE"}, 20000,
         "Macro has been written.", 1, 3},
        // 20 bytes: four of the twenty readings.
        {"stick", {"stick", "neutral", "--port", "PORT", "--model", "qv-kiro"}, 30000, "Neutral Calibration has been done.",
         20, 20},
        // The backup before flashing reads both channels: its reads meet the faults.
        {"flash", {"flash", "--port", "PORT", "--model", "qv-kiro", "--boot-port", "/dev/ttyACM3", "IMAGE"}, 60000,
         "Backup saved in ", 200, 3},
    };
    return list;
}

using Fault = DeviceFault;

struct FaultRow
{
    Fault fault;
    QString name;
    // Exit status per operation, in the order of operations().
    QList<int> exitCodes;
};

const QList<FaultRow> &faults()
{
    //                                              identify read set-key set preset clear macro stick flash
    static const QList<FaultRow> list{
        {Fault::None, "healthy", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Fault::Silent, "silent", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Fault::Garbage, "garbage", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // One byte every 5 ms: a single value is read whole (identification, the layout, the stick
        // readings), a dump arrives cut short, so whatever reads a channel fails.
        {Fault::OneByteChunks, "one-byte chunks", {0, 1, 1, 1, 1, 1, 0, 0, 1}},
        // Single values in two reads: each is read whole.
        {Fault::SplitAnswers, "split answers", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Every answer 400 ms late, still inside the link's time limit for an answer.
        {Fault::Slow, "slow answers", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Fault::GoneMidReply, "gone mid-reply", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Fault::GoneMidWrite, "gone mid-write", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Fault::NoPort, "no such port", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Fault::NoPermission, "no permission", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // Another program keeps the port: each waits its bounded time, then names the holder.
        {Fault::BusyPort, "busy port", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // A Ravo where --model says Kiro: refused before anything but "ready;" is sent.
        // identify names no model and simply finds the Ravo.
        {Fault::SwappedDevice, "swapped device", {0, 2, 2, 2, 2, 2, 2, 2, 2}},
        // No byte left for the user folder: what writes no file works; the macro's slot file and
        // the backup before flashing fail with the cause, and nothing is flashed.
        {Fault::FullDisk, "full disk", {0, 0, 0, 0, 0, 0, 1, 0, 1}},
    };
    return list;
}

struct CellResult
{
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QString out;
    QString err;
    bool slotFileWritten = false;
};

// One running cell: its simulator, its own documents folder and the qvtool process.
struct Cell
{
    QString key;
    std::unique_ptr<SimDevice> sim;
    std::unique_ptr<QTemporaryDir> docs;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
    int killAfterMs = 0;
    QString slotFile;
    int heldPort = -1;
    std::unique_ptr<ForeignPortLock> otherProgram;
    std::unique_ptr<FullDisk> disk; // the full disk row's documents folder
};

QString cellKey(const QString &fault, const QString &op)
{
    return fault + " × " + op;
}

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    LocalVendorServer m_server;
    QString m_image;
    QString m_macroFile;
    QString m_qvtool;
    QString m_setpriv;
    QHash<QString, CellResult> m_results;
    QHash<QString, QString> m_startErrors;
    QSet<QString> m_skipped;
    QString m_updaterArchive;

    std::unique_ptr<Cell> startCell(const FaultRow &row, const Operation &op)
    {
        auto cell = std::make_unique<Cell>();
        cell->key = cellKey(row.name, op.name);
        cell->docs = std::make_unique<QTemporaryDir>();
        QString docs = cell->docs->path();
        if (row.fault == Fault::FullDisk) {
            cell->disk = std::make_unique<FullDisk>();
            if (!cell->disk->mounted()) {
                m_skipped.insert(cell->key);
                return nullptr;
            }
            docs = cell->disk->path();
            // The update tools are in place, so a flash goes as far as its backup.
            const qv::ArchiveExtraction tools = qv::extractArchive(m_updaterArchive, docs + "/qvsettingtool/updater");
            if (!tools.ok) {
                m_startErrors.insert(cell->key, tools.error);
                return nullptr;
            }
        }
        QFile::setPermissions(docs, QFileDevice::Permissions(0x7777));
        QDir().mkpath(docs + "/qvsettingtool/preset/qv-kiro");
        QFile preset(docs + "/qvsettingtool/preset/qv-kiro/fm");
        if (!preset.open(QIODevice::WriteOnly) || preset.write(wholeKiroPreset()) < 0) {
            m_startErrors.insert(cell->key, "cannot write the preset");
            return nullptr;
        }
        preset.close();
        cell->slotFile = docs + "/qvsettingtool/macro/qv-kiro/02";

        // The command (nobody, in the permission row) may write into the documents folder.
        for (const QString &folder : QStringList{docs + "/qvsettingtool", docs + "/qvsettingtool/preset", docs + "/qvsettingtool/preset/qv-kiro"})
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));

        QString port = missingPortName();
        if (row.fault != Fault::NoPort) {
            const QString model = row.fault == Fault::SwappedDevice ? swappedModel() : QStringLiteral("qv-kiro");
            cell->sim = std::make_unique<SimDevice>(model, faultSimArguments(row.fault, op.vanishAfterBytes, op.vanishAfterCommands));
            if (!cell->sim->start()) {
                m_startErrors.insert(cell->key, cell->sim->errorText());
                return nullptr;
            }
            port = cell->sim->portName();
            // Held open, the port's number stays taken after the device vanished, so another
            // cell's simulator cannot come up under the same name meanwhile.
            cell->heldPort = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (row.fault == Fault::BusyPort) {
                cell->otherProgram = std::make_unique<ForeignPortLock>();
                if (!cell->otherProgram->take(port)) {
                    m_startErrors.insert(cell->key, "cannot take the port's lock");
                    return nullptr;
                }
            }
        }
        if (cell->disk) {
            QDir().mkpath(docs + "/qvsettingtool/macro/qv-kiro");
            if (!cell->disk->fill()) {
                m_startErrors.insert(cell->key, "cannot fill the disk");
                return nullptr;
            }
        }
        QStringList args = op.args;
        args.replaceInStrings("PORT", port);
        args.replaceInStrings("FILE", m_macroFile);
        args.replaceInStrings("IMAGE", m_image);

        QString program = m_qvtool;
        if (row.fault == Fault::NoPermission) {
            QFile::setPermissions(port, QFileDevice::Permissions());
            if (::geteuid() == 0) {
                args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", m_qvtool} + args;
                program = m_setpriv;
            }
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_DOCUMENTS_DIR", docs);
        env.insert("QV_VENDOR_BASE_URL", m_server.baseUrl());
        env.remove("QV_STANDIN_MODE");
        cell->process = std::make_unique<QProcess>();
        cell->process->setProcessEnvironment(env);
        cell->process->setStandardInputFile(QProcess::nullDevice());
        cell->killAfterMs = 2 * op.boundMs + 30000;
        cell->clock.start();
        cell->process->start(program, args);
        return cell;
    }

    void finishCell(Cell &cell)
    {
        CellResult result;
        result.elapsedMs = cell.clock.elapsed();
        if (cell.process->state() != QProcess::NotRunning) {
            cell.process->kill();
            cell.process->waitForFinished(5000);
        } else if (cell.process->exitStatus() == QProcess::NormalExit) {
            result.exitCode = cell.process->exitCode();
        }
        result.out = QString::fromUtf8(cell.process->readAllStandardOutput()).trimmed();
        result.err = QString::fromUtf8(cell.process->readAllStandardError()).trimmed();
        result.slotFileWritten = QFile::exists(cell.slotFile);
        if (cell.heldPort >= 0)
            ::close(cell.heldPort);
        m_results.insert(cell.key, result);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        QFile::setPermissions(m_scratch.path(), QFileDevice::Permissions(0x7755));
        m_qvtool = qEnvironmentVariable("QV_QVTOOL_BINARY");
        QVERIFY(!m_qvtool.isEmpty());
        if (::geteuid() == 0) {
            m_setpriv = QStandardPaths::findExecutable("setpriv");
            QVERIFY2(!m_setpriv.isEmpty(), "running as root, the permission row needs setpriv (util-linux)");
        }
        QVERIFY(m_server.start());
        m_server.setFile(ArchivePath, standInUpdaterArchive());
        m_image = m_scratch.filePath("QV-Kiro v31.hex");
        m_macroFile = m_scratch.filePath("macro");
        QFile image(m_image);
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(":00000001FF\n");
        image.close();
        QFile macro(m_macroFile);
        QVERIFY(macro.open(QIODevice::WriteOnly));
        macro.write("qv-kiro\n1\n1\n0\nWrite Key => a");
        macro.close();
        m_updaterArchive = m_scratch.filePath("updater.zip");
        QFile archive(m_updaterArchive);
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(standInUpdaterArchive());
        archive.close();
        QFile::setPermissions(m_image, QFileDevice::Permissions(0x4444));
        QFile::setPermissions(m_macroFile, QFileDevice::Permissions(0x4444));

        // Every cell, a few at a time.
        QList<std::pair<const FaultRow *, const Operation *>> waiting;
        for (const FaultRow &row : faults())
            for (const Operation &op : operations())
                waiting.append({&row, &op});
        std::vector<std::unique_ptr<Cell>> running;
        while (!waiting.isEmpty() || !running.empty()) {
            while (!waiting.isEmpty() && running.size() < size_t(ParallelCells)) {
                const auto [row, op] = waiting.takeFirst();
                if (auto cell = startCell(*row, *op))
                    running.push_back(std::move(cell));
            }
            // On as soon as a cell's qvtool has ended or outlived its time.
            const auto over = [](const std::unique_ptr<Cell> &cell) {
                return cell->process->state() == QProcess::NotRunning || cell->clock.elapsed() > cell->killAfterMs;
            };
            if (!running.empty()) {
                int longestMs = 0;
                for (const auto &cell : running)
                    longestMs = std::max<int>(longestMs, int(cell->killAfterMs - cell->clock.elapsed()));
                QTest::qWaitFor([&] { return std::any_of(running.begin(), running.end(), over); }, longestMs + 1000);
            }
            for (auto it = running.begin(); it != running.end();) {
                Cell &cell = **it;
                if (cell.process->state() == QProcess::NotRunning || cell.clock.elapsed() > cell.killAfterMs) {
                    finishCell(cell);
                    it = running.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    void cell_data()
    {
        QTest::addColumn<int>("faultIndex");
        QTest::addColumn<int>("opIndex");
        for (int f = 0; f < faults().size(); ++f)
            for (int o = 0; o < operations().size(); ++o)
                QTest::newRow(qPrintable(cellKey(faults().at(f).name, operations().at(o).name))) << f << o;
    }

    void cell()
    {
        QFETCH(int, faultIndex);
        QFETCH(int, opIndex);
        const FaultRow &row = faults().at(faultIndex);
        const Operation &op = operations().at(opIndex);
        const QString key = cellKey(row.name, op.name);
        if (m_skipped.contains(key))
            QSKIP("a full file system needs the right to mount a tmpfs");
        QVERIFY2(!m_startErrors.contains(key), qPrintable(m_startErrors.value(key)));
        QVERIFY2(m_results.contains(key), "the cell did not run");
        const CellResult &result = m_results.value(key);
        const QString shown = QStringLiteral("exit %1 after %2 ms\nout: %3\nerr: %4")
                                  .arg(result.exitCode).arg(result.elapsedMs).arg(result.out, result.err);

        QVERIFY2(result.elapsedMs <= op.boundMs, qPrintable(shown));
        const int expected = row.exitCodes.at(opIndex);
        QVERIFY2(result.exitCode == expected, qPrintable(shown));

        const QString prefix = "qvtool " + op.name + ": ";
        if (expected == 0) {
            QString done = op.doneText;
            if (row.fault == Fault::SwappedDevice)
                done.replace("qv-kiro", swappedModel());
            QVERIFY2(result.out.startsWith(done), qPrintable(shown));
            QVERIFY2(!result.err.contains(prefix), qPrintable(shown));
            if (op.name == "macro write")
                QVERIFY(result.slotFileWritten);
            return;
        }
        // Nothing reported as done, and the cause in one line (flash's progress lines aside).
        QVERIFY2(result.out.isEmpty(), qPrintable(shown));
        QVERIFY(!result.slotFileWritten);
        QStringList lines = result.err.split('\n');
        if (op.name == "flash")
            lines.removeIf([&](const QString &line) { return !line.startsWith(prefix); });
        QVERIFY2(lines.size() == 1 && lines.first().startsWith(prefix), qPrintable(shown));
        QVERIFY2(!result.err.contains("openError") && !result.err.contains("readError"), qPrintable(shown));
        if (row.fault == Fault::BusyPort)
            QVERIFY2(lines.first().endsWith("is in use by otherprog, process 4242"), qPrintable(shown));
        if (row.fault == Fault::SwappedDevice)
            QVERIFY2(lines.first().contains("is qv-ravo, not qv-kiro; nothing was"), qPrintable(shown));
        // A file that could not be written names its cause, not the device's.
        if (row.fault == Fault::FullDisk)
            QVERIFY2(lines.first().contains("There is no space left on the disk."), qPrintable(shown));
    }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "test_fault_matrix.moc"
