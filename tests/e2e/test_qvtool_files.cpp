// What qvtool does with the files it writes and reads: a full disk, links named like a user
// file, folders holding what is no file, and the values of a device never configured.
#include "FullDisk.h"
#include "QvtoolRun.h"
#include "SimDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using qv::test::FullDisk;
using qv::test::QvtoolRun;
using qv::test::SimDevice;
using qv::test::runQvtoolOnDevice;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString lastLine(const QString &text)
{
    return text.split(QLatin1Char('\n')).last();
}

// A memory file in which every cell from `first` to `last` holds 255, as erased memory does.
QString erasedMemory(const SimDevice &sim, int first, int last)
{
    QJsonObject cells;
    for (int address = first; address <= last; ++address)
        cells.insert(QString::number(address), 255);
    const QString path = sim.dir() + QStringLiteral("/erased.json");
    writeBytes(path, QJsonDocument(cells).toJson(QJsonDocument::Compact));
    return path;
}

const QString KiroMacro = QStringLiteral("qv-kiro\n1\n1\n0\nWrite Key => a");

} // namespace

class TestQvtoolFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // On a full disk each command that writes a file fails with exit 1 and one line naming the
    // cause (never the device's), and the file that was there keeps every byte. They used to say
    // "Preset file saved." or "Backup saved" over a 0-byte file.
    void fullDiskFailsWithItsCause_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("existing"); // relative to the documents folder; "" for none
        QTest::addColumn<QString>("line");     // the last line on standard error
        const QString noSpace = QStringLiteral("There is no space left on the disk.");
        // --yes: the file there is written over on purpose.
        QTest::newRow("preset save-as") << QStringList{"preset", "save-as", "--port", "PORT", "--channel", "A", "--yes", "mine"}
                                        << "qvsettingtool/preset/qv-kiro/mine"
                                        << "qvtool preset save-as: Error: The preset file could not be saved. " + noSpace;
        QTest::newRow("backup") << QStringList{"backup", "--port", "PORT", "DOCS/kiro-backup"} << ""
                                << "qvtool backup: Backup not made: the files could not be written to DOCS/kiro-backup. " + noSpace;
        QTest::newRow("macro write") << QStringList{"macro", "write", "--port", "PORT", "--slot", "2", "--yes", "MACRO"}
                                     << "qvsettingtool/macro/qv-kiro/02"
                                     << "qvtool macro write: Macro has been written. Error: The Macro file could not be saved. "
                                            + noSpace + " (slot 2, file DOCS/qvsettingtool/macro/qv-kiro/02)";
        QTest::newRow("udev-rules --output") << QStringList{"udev-rules", "--output", "DOCS/70-qv-device.rules"}
                                             << "70-qv-device.rules"
                                             << "qvtool udev-rules: cannot write DOCS/70-qv-device.rules: " + noSpace;
    }
    void fullDiskFailsWithItsCause()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, existing);
        QFETCH(QString, line);
        FullDisk disk;
        if (!disk.mounted())
            QSKIP("a full file system needs the right to mount a tmpfs");
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QTemporaryDir outside;
        const QString macro = outside.filePath(QStringLiteral("macro"));
        QVERIFY(writeBytes(macro, KiroMacro.toUtf8()));
        const QString docs = disk.path();
        // The folders a command makes are there already: only the file's bytes find no room.
        QVERIFY(QDir().mkpath(docs + QStringLiteral("/qvsettingtool/preset/qv-kiro")));
        QVERIFY(QDir().mkpath(docs + QStringLiteral("/qvsettingtool/macro/qv-kiro")));
        if (!existing.isEmpty())
            QVERIFY(writeBytes(docs + QLatin1Char('/') + existing, "kept as it was"));
        QVERIFY(disk.fill());

        args.replaceInStrings(QStringLiteral("PORT"), sim.portName());
        args.replaceInStrings(QStringLiteral("DOCS"), docs);
        args.replaceInStrings(QStringLiteral("MACRO"), macro);
        line.replace(QStringLiteral("DOCS"), docs);
        const QvtoolRun run = runQvtoolOnDevice(args, {}, {{QStringLiteral("QV_DOCUMENTS_DIR"), docs}});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(lastLine(run.err), line);
        if (!existing.isEmpty())
            QCOMPARE(readBytes(docs + QLatin1Char('/') + existing), QByteArray("kept as it was"));
        // Nothing half-written is left: no backup folder, no temporary file.
        QStringList left = QDir(docs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QStringList expected{QStringLiteral(".filler"), QStringLiteral("qvsettingtool")};
        if (existing == QLatin1String("70-qv-device.rules"))
            expected.append(existing);
        expected.sort();
        QCOMPARE(left, expected);
        for (const char *folder : {"/qvsettingtool/preset/qv-kiro", "/qvsettingtool/macro/qv-kiro"}) {
            const QStringList files = QDir(docs + QLatin1String(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            QVERIFY2(files.isEmpty() || files == QStringList{QFileInfo(existing).fileName()}, qPrintable(files.join(", ")));
        }
    }

    // A link named like a preset or a macro slot file is replaced by the file itself: the file
    // it points to, outside the user folder, keeps its bytes, and a dangling one makes nothing
    // there. Both were written through before.
    void savingReplacesALinkNotItsTarget_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file"); // relative to the user folder
        QTest::addColumn<bool>("dangling");
        // --yes: a link to a file counts as a file already there, which is written over only when confirmed.
        const QStringList saveAs{"preset", "save-as", "--port", "PORT", "--model", "qv-kiro", "--channel", "B", "--yes", "linked"};
        const QStringList macroWrite{"macro", "write", "--port", "PORT", "--model", "qv-kiro", "--slot", "3", "--yes", "MACRO"};
        QTest::newRow("preset save-as, link to a file") << saveAs << "preset/qv-kiro/linked" << false;
        QTest::newRow("preset save-as, dangling link") << saveAs << "preset/qv-kiro/linked" << true;
        QTest::newRow("macro write, link to a file") << macroWrite << "macro/qv-kiro/03" << false;
        QTest::newRow("macro write, dangling link") << macroWrite << "macro/qv-kiro/03" << true;
    }
    void savingReplacesALinkNotItsTarget()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QFETCH(bool, dangling);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QTemporaryDir docs;
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("victim"));
        if (!dangling)
            QVERIFY(writeBytes(target, "not the tool's"));
        const QString path = docs.path() + QStringLiteral("/qvsettingtool/") + file;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::link(target, path));
        const QString macro = outside.filePath(QStringLiteral("macro"));
        QVERIFY(writeBytes(macro, KiroMacro.toUtf8()));

        args.replaceInStrings(QStringLiteral("PORT"), sim.portName());
        args.replaceInStrings(QStringLiteral("MACRO"), macro);
        const QvtoolRun run = runQvtoolOnDevice(args, {}, {{QStringLiteral("QV_DOCUMENTS_DIR"), docs.path()}});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(readBytes(path).startsWith("qv-kiro\n"));
        if (dangling)
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(readBytes(target), QByteArray("not the tool's"));
    }

    // A backup folder whose manifest or channel file is a FIFO is refused at once (exit 2,
    // nothing sent past the model question); the restore used to wait for a writer for ever.
    void restoreRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("manifest.json is a FIFO") << "manifest.json" << "cannot be used";
        QTest::newRow("channel-B is a FIFO") << "channel-B" << "channel B is missing or damaged";
    }
    void restoreRefusesWhatIsNoFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        QTemporaryDir work;
        const QString folder = work.filePath(QStringLiteral("backup"));
        QvtoolRun run = runQvtoolOnDevice({"backup", "--port", sim.portName(), "--model", "qv-kiro", folder});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFile::remove(folder + QLatin1Char('/') + name));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), 0600), 0);
        const int before = int(sim.receivedCommands().size());

        run = runQvtoolOnDevice({"restore", "--port", sim.portName(), "--model", "qv-kiro", folder});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // No cell written (questions to the device may come first).
        const QStringList sent = sim.receivedCommands().mid(before);
        for (const QString &command : sent)
            QVERIFY2(!QRegularExpression(QStringLiteral("^[0-9]+;$")).match(command).hasMatch(), qPrintable(command));
    }

    // A device never configured holds 255 ("not set") in its cells. Its backup restores onto
    // another such device with exit 0 and both then read alike; the mode, sensitivities and
    // stick emulation used to be refused as out of range ("Not taken by the device: mode, ...").
    void blankDeviceBackupRestoresOntoABlankDevice_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("channels");
        QTest::newRow("kiro") << "qv-kiro" << 100 << 999 << QStringList{"A", "B"};
        QTest::newRow("tarn") << "qv-tarn" << 100 << 999 << QStringList{"A", "B"};
    }
    void blankDeviceBackupRestoresOntoABlankDevice()
    {
        QFETCH(QString, model);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, channels);
        SimDevice scratch(model);
        const QString memory = erasedMemory(scratch, first, last);
        SimDevice source(model, {"--memory", memory});
        SimDevice target(model, {"--memory", memory});
        QVERIFY2(source.start(), qPrintable(source.errorText()));
        QVERIFY2(target.start(), qPrintable(target.errorText()));
        QTemporaryDir work;
        const QString folder = work.filePath(QStringLiteral("blank"));

        QvtoolRun run = runQvtoolOnDevice({"backup", "--port", source.portName(), folder});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = runQvtoolOnDevice({"restore", "--port", target.portName(), folder});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("Restored channels: ")), qPrintable(run.out));

        for (const QString &channel : channels) {
            const QvtoolRun fromSource = runQvtoolOnDevice({"read", "--port", source.portName(), "--channel", channel});
            const QvtoolRun fromTarget = runQvtoolOnDevice({"read", "--port", target.portName(), "--channel", channel});
            QCOMPARE(fromSource.exitCode, 0);
            QCOMPARE(fromTarget.out, fromSource.out);
        }
    }
};

QTEST_GUILESS_MAIN(TestQvtoolFiles)
#include "test_qvtool_files.moc"
