// Device faults × the operations the screens offer, on a Kiro: every cell ends within its
// operation's bound, the overlay is gone afterwards, the screen's last message says what
// happened (a failure's never the success text), the screen stays usable, and nothing failed
// shows as done. The table is in ScreenFaultTable.h, the driving of the screens in
// ScreenFaultLane.cpp.
//
// The cells run in lanes, several lanes at a time, before the rows are checked: a lane is one
// device and the screens on it. A fault the device keeps for good (garbage, a missing port, ...)
// serves one lane for its whole row, its operations one after another on one settings screen;
// a device that vanishes, and the slow faults, get a lane per cell.
//
// "No permission": root opens any device node whatever its mode, so as root that row runs with
// the file system user "nobody" (setfsuid, which holds for the whole GUI thread) on a port of
// mode 000, alone, after the others.
#include "LocalVendorServer.h"
#include "ScreenFaultLane.h"
#include "StandInUpdater.h"

#include "device/FirmwareDownload.h"
#include "firmware/UpdaterTools.h"
#include "macro/MacroStore.h"
#include "platform/UserFiles.h"
#include "settings/PresetStore.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestScreenFaultMatrix : public QObject
{
    Q_OBJECT

    LocalVendorServer m_server;
    QTemporaryDir m_scratch;
    // Kept to the end: a lane that overran its limit may still be running.
    std::vector<std::unique_ptr<FaultLane>> m_lanes;
    std::vector<std::unique_ptr<FaultLane>> m_lanesAsNobody;
    QHash<QString, Outcome> m_results;

    void collect(const std::vector<std::unique_ptr<FaultLane>> &lanes)
    {
        for (const auto &lane : lanes)
            m_results.insert(lane->results());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        QDir(currentFolderPath()).removeRecursively();
        QVERIFY(m_server.start());
        m_server.exportBaseUrl();
        m_server.setFile(ArchivePath, standInUpdaterArchive());
        qunsetenv("QV_STANDIN_MODE");
        writeFile(PresetStore::folderFor(currentFolderPath(), Model) + QStringLiteral("/fm"), wholeKiroPreset());
        writeFile(MacroStore::folderFor(currentFolderPath(), Model) + QStringLiteral("/m"),
                  "qv-kiro\n1\n1\n0\nWrite Key => a");
        writeFile(firmwareFolder(Model) + u'/' + ImageName, ":00000001FF\n");
        // The updater tools once, before the firmware screens open side by side.
        QVERIFY(QCoro::waitFor(prepareUpdaterTools(updaterFolder(), {})).missing.isEmpty());

        // QV_MATRIX_CELLS=<pattern> runs only the cells whose names match, when looking into some.
        const QRegularExpression only(qEnvironmentVariable("QV_MATRIX_CELLS"));
        for (int f = 0; f < faults().size(); ++f) {
            const FaultRow &row = faults().at(f);
            QList<const Operation *> ops;
            for (const Operation &op : operations()) {
                if (hasCell(row, op) && only.match(cellKey(row, op)).hasMatch())
                    ops.append(&op);
            }
            if (ops.isEmpty())
                continue;
            const bool nobody = row.fault == DeviceFault::NoPermission && ::geteuid() == 0;
            auto &into = nobody ? m_lanesAsNobody : m_lanes;
            const auto add = [&](QList<const Operation *> laneOps) {
                const int number = int(m_lanes.size() + m_lanesAsNobody.size());
                into.push_back(makeFaultLane(row, std::move(laneOps), number, f + 1, m_scratch.path()));
            };
            if (row.lanePerCell) {
                for (const Operation *op : std::as_const(ops))
                    add({op});
            } else {
                add(ops);
            }
        }
        QVERIFY(runLanes(m_lanes, ParallelLanes, 240000));
        collect(m_lanes);
        if (!m_lanesAsNobody.empty()) {
            ::setfsuid(NobodyId);
            const bool ran = runLanes(m_lanesAsNobody, 1, 120000);
            ::setfsuid(0);
            QVERIFY(ran);
            collect(m_lanesAsNobody);
        }
    }

    void cell_data()
    {
        QTest::addColumn<int>("faultIndex");
        QTest::addColumn<int>("opIndex");
        for (int f = 0; f < faults().size(); ++f) {
            for (int o = 0; o < operations().size(); ++o) {
                if (hasCell(faults().at(f), operations().at(o)))
                    QTest::newRow(qPrintable(cellKey(faults().at(f), operations().at(o)))) << f << o;
            }
        }
    }

    void cell()
    {
        QFETCH(int, faultIndex);
        QFETCH(int, opIndex);
        const FaultRow &row = faults().at(faultIndex);
        const Operation &op = operations().at(opIndex);
        const QString key = cellKey(row, op);
        if (!m_results.contains(key) && qEnvironmentVariableIsSet("QV_MATRIX_CELLS"))
            QSKIP("not among QV_MATRIX_CELLS");
        QVERIFY2(m_results.contains(key), "the cell did not run");
        const Outcome &out = m_results.value(key);
        const QString shown = QStringLiteral("ended %1 after %2 ms, %3; message \"%4\"; overlay gone %5, usable %6; %7")
                                  .arg(out.ended).arg(out.elapsedMs).arg(out.done ? "done" : "not done", out.message)
                                  .arg(out.overlayGone).arg(out.usable).arg(out.notes);
        QVERIFY2(out.notes.isEmpty(), qPrintable(shown));
        QVERIFY2(out.ended && out.elapsedMs <= op.boundMs, qPrintable(shown));
        QVERIFY2(out.overlayGone, qPrintable(shown));
        QVERIFY2(out.usable, qPrintable(shown));
        QVERIFY2(out.done == row.done.at(opIndex), qPrintable(shown));
        if (!out.done) {
            // The failure is said, and it is never the success text.
            QVERIFY2(!out.message.isEmpty(), qPrintable(shown));
            QVERIFY2(out.successMessage.isEmpty() || out.message != out.successMessage, qPrintable(shown));
        }
    }
};

QTEST_MAIN(TestScreenFaultMatrix)
#include "test_screen_fault_matrix.moc"
