// qvtool sheet: its usage, a preset and a backup without a device, and every channel of a
// simulated device.
#include "QvtoolRun.h"
#include "SheetFixtures.h"
#include "SimDevice.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

// Runs the sheet command with different sources and checks the exit code, the messages and the
// files left behind. Bad arguments must give status 2 and an unreachable port status 1, while a
// preset, a backup and a simulated device must give 0 and a file that is read back through the SVG
// and PDF helpers. The preset, the backup folder and the sheets in that directory share one
// temporary directory for the whole run, so each test uses its own file names there.
class TestQvtoolSheet : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Writes the preset on the first call and returns the same path afterwards, so the tests can
    // run alone or in any order.
    QString kiroPreset()
    {
        const ModelDescription &kiro = *ModelCatalog::byId("qv-kiro");
        const QString path = m_dir.filePath("kiro-preset");
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(presetText(kiro, sampleAssignments(kiro)).toUtf8());
        return path;
    }

private Q_SLOTS:
    // Wrong usage and refused inputs end with 2 and write nothing.
    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // A real preset, so that a row fails for the reason it names and not for want of a
        // readable file.
        const QString preset = kiroPreset();
        QTest::newRow("no source") << QStringList{"out.pdf"} << "give one of --port, --preset or --backup";
        QTest::newRow("two sources") << QStringList{"--preset", preset, "--backup", "x", "out.pdf"}
                                     << "give one of --port, --preset or --backup";
        QTest::newRow("no out") << QStringList{"--preset", preset, "--model", "qv-kiro"} << "one OUT file";
        // This row also combines a preset with --all, which the row "preset with all" shows to be
        // refused by itself; the expected message fixes which of the two complaints comes out.
        QTest::newRow("channel and all") << QStringList{"--preset", preset, "--model", "qv-kiro", "--all", "--channel", "A", "o.pdf"}
                                         << "exclude each other";
        QTest::newRow("preset without model") << QStringList{"--preset", preset, "o.pdf"} << "--preset needs --model";
        QTest::newRow("preset with all") << QStringList{"--preset", preset, "--model", "qv-kiro", "--all", "o.pdf"}
                                         << "a preset holds one channel";
        QTest::newRow("unknown format") << QStringList{"--preset", preset, "--model", "qv-kiro", "--format", "gif", "o.pdf"}
                                        << "unknown format \"gif\"";
        QTest::newRow("unknown paper") << QStringList{"--preset", preset, "--model", "qv-kiro", "--paper", "a3", "o.pdf"}
                                       << "unknown paper \"a3\"";
        QTest::newRow("unknown language") << QStringList{"--preset", preset, "--model", "qv-kiro", "--language", "fr", "o.pdf"}
                                          << "unknown language \"fr\"";
        QTest::newRow("unknown channel") << QStringList{"--preset", preset, "--model", "qv-kiro", "--channel", "C", "o.pdf"}
                                         << "qv-kiro has no channel \"C\"";
        // presetText() composes the preset with the id qv-kiro, so asking for qv-ravo contradicts
        // the file itself.
        QTest::newRow("preset of another model") << QStringList{"--preset", preset, "--model", "qv-ravo", "o.pdf"}
                                                 << "the preset is not for qv-ravo";
        QTest::newRow("missing preset") << QStringList{"--preset", "nothing-here", "--model", "qv-kiro", "o.pdf"}
                                        << "no preset \"nothing-here\" for qv-kiro";
        QTest::newRow("no backup folder") << QStringList{"--backup", m_dir.filePath("none"), "o.pdf"} << "is no backup folder";
    }

    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QvtoolRun run = runQvtool(QStringList{"sheet"} + args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The path is relative, so this looks in the test's own working directory.
        QVERIFY(!QFile::exists("o.pdf"));
    }

    // From a preset file, in the language and on the paper asked for.
    void fromPreset()
    {
        const QString out = m_dir.filePath("kiro.svg");
        const QvtoolRun run = runQvtool({"sheet", "--preset", kiroPreset(), "--model", "qv-kiro", "--channel", "B",
                                         "--language", "ja", "--paper", "letter", out});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.trimmed(), out);
        const QStringList texts = svgTexts(out);
        // The joined text is searched because Japanese and Latin letters may be drawn as separate
        // elements.
        QVERIFY2(svgJoinedText(out).contains("チャンネル B"), qPrintable(texts.join(" | ")));
        // Slot 2 takes the third pattern of sampleAssignments(), as 2 % 4 is 2. Here one whole
        // element has to equal the text.
        QVERIFY(texts.contains("Ctrl + Shift + Page Down 2"));
        QFile svg(out);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        // US Letter in points: 8.5 x 72 = 612 and 11 x 72 = 792.
        QVERIFY(svg.readAll().contains("viewBox=\"0 0 612 792\""));
    }

    // From a backup folder: the model from its manifest, every channel one page.
    void fromBackup()
    {
        const ModelDescription &ravo = *ModelCatalog::byId("qv-ravo");
        QVERIFY(writeBackup(ravo, m_dir.filePath("ravo-backup")));
        const QString out = m_dir.filePath("ravo.pdf");
        // No --model is given, so the id has to come from the manifest that writeBackup() stored.
        const QvtoolRun run = runQvtool({"sheet", "--backup", m_dir.filePath("ravo-backup"), "--all", out});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(pdfPages(out), 10);
        // Index 9 is the tenth page. With fewer pages value() returns an empty string, and the
        // check fails instead of reading out of range.
        QVERIFY(pdfPageTexts(out).value(9).contains("Channel 10"));
    }

    // Every channel read afresh from the device, with the firmware and variant it reports.
    void fromDevice()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString out = m_dir.filePath("device.pdf");
        const QvtoolRun run = runQvtoolOnDevice({"sheet", "--port", sim.portName(), "--all", out});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.endsWith("qvtool sheet: 2/2 channels"), qPrintable(run.err));
        QCOMPARE(pdfPages(out), 2);
        const QStringList pages = pdfPageTexts(out);
        QVERIFY(pages.value(0).contains("Channel A"));
        QVERIFY(pages.value(1).contains("Channel B"));
        QVERIFY(pages.value(0).contains("Kiro (std)"));
        // The note about an unknown version must be absent, since the simulated device reports
        // one.
        QVERIFY(!pages.value(0).contains("Firmware version not known"));
    }

    // A device that is not there fails with 1.
    void noDevice()
    {
        // The arguments are well formed, so the failure comes from the port and gives 1, not the 2
        // of wrong usage.
        const QvtoolRun run = runQvtool({"sheet", "--port", "/dev/qv-no-such-port", "--model", "qv-kiro", m_dir.filePath("x.pdf")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!QFile::exists(m_dir.filePath("x.pdf")));
    }
};

// A QCoreApplication is enough here, as the class itself only compares strings, exit codes and
// files.
QTEST_GUILESS_MAIN(TestQvtoolSheet)
#include "test_qvtool_sheet.moc"
