// `cmake --install` of this build: which files land where, and whether desktops accept them.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "InstalledFiles.h"

namespace {

// Must be absolute: DESTDIR is put in front of it, so a destination of /tmp/x gives /tmp/x/opt/qv.
const QString prefix = QStringLiteral("/opt/qv");
const QString appId = QStringLiteral(QV_APP_ID);

struct Run
{
    // Stays at -1 when the program did not start, ran too long or crashed, so a comparison with 0
    // fails in those cases too.
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs a program to its end and collects its result. An empty destDir leaves the inherited
// environment as it is.
Run run(const QString &program, const QStringList &args, const QString &destDir = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!destDir.isEmpty())
        env.insert(QStringLiteral("DESTDIR"), destDir);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Run result;
    // Waits up to two minutes. On this early return the output stays empty, even if the program
    // had printed something.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// Installs into `destDir` + prefix, as a packager does; every file must stay below the prefix.
bool install(const QString &destDir, const QStringList &extraArgs = {})
{
    // The destination travels in the environment, not as an argument; extraArgs can narrow the
    // install, for example to one component.
    const Run result = run(QStringLiteral(QV_CMAKE_COMMAND),
                           QStringList{QStringLiteral("--install"), QStringLiteral(QV_BUILD_DIR), QStringLiteral("--prefix"), prefix}
                               + extraArgs,
                           destDir);
    // Callers only get a bool, so the output is logged here or lost.
    if (result.exitCode != 0)
        qWarning().noquote() << result.output;
    return result.exitCode == 0;
}

// Every file below `root`, relative to it, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // Hidden and system entries are included so that a stray dot file also shows up in the
    // comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the lists are compared element by element.
    files.sort();
    return files;
}

// Width and height from a PNG's header.
QSize pngSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A PNG starts with an 8-byte signature, then 4 bytes of length and 4 of chunk type, which
    // puts the width at 16 and the height at 20. A short or different file gives an invalid QSize,
    // which equals none of the expected sizes.
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG"))
        return {};
    auto be32 = [&](int at) {
        // Without uchar, a byte of 0x80 or more could be sign-extended and spoil the sum. Bytes 0,
        // 0, 1, 0 give 256.
        return int((uchar(head[at]) << 24) | (uchar(head[at + 1]) << 16) | (uchar(head[at + 2]) << 8) | uchar(head[at + 3]));
    };
    return QSize(be32(16), be32(20));
}

} // namespace

// Installs the build once into a temporary directory in initTestCase(), then lets the tests
// examine that shared tree through m_root. They only read it; the simulator test makes an install
// of its own.
class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dest;
    QString m_root; // the prefix inside m_dest

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_dest.path()));
        m_root = m_dest.path() + prefix;
    }

    void installsTheToolsAndTheDesktopFilesOnlyBelowThePrefix()
    {
        // The expected names begin with opt/qv/ because the listing starts at the destination
        // itself, so a file outside the prefix would appear as an extra entry.
        const QStringList expected = installedFiles(QStringLiteral("opt/qv/"));
        // No simulator unless asked for, and nothing outside the prefix.
        QCOMPARE(filesBelow(m_dest.path()), expected);
    }

    void iconsHaveTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("48") << 48;
        QTest::newRow("128") << 128;
        QTest::newRow("256") << 256;
    }

    void iconsHaveTheirSizes()
    {
        QFETCH(int, size);
        // Both %2 are replaced by the one size, so 48 leads to the 48x48 folder.
        const QString path = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png").arg(m_root).arg(size).arg(appId);
        QCOMPARE(pngSize(path), QSize(size, size));
    }

    void desktopToolsAcceptTheFiles_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{"share/applications/" + appId + ".desktop"};
        // The file comes last in each row, relative to the prefix, because the test completes the
        // last argument. With --no-net the check needs no network.
        QTest::newRow("metainfo") << "appstreamcli" << QStringList{"validate", "--no-net", "share/metainfo/" + appId + ".metainfo.xml"};
    }

    void desktopToolsAcceptTheFiles()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        // A missing tool fails the test instead of skipping it.
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(),
                 qPrintable(program + QStringLiteral(" is missing: run scripts/install-deps.sh")));
        args.last().prepend(m_root + QLatin1Char('/'));
        const Run result = run(program, args);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        // Warnings would pass the exit status; they are not wanted either.
        QVERIFY2(!result.output.contains(QStringLiteral("warning"), Qt::CaseInsensitive)
                     && !result.output.contains(QStringLiteral("W: ")),
                 qPrintable(result.output));
    }

    void installedRulesAreWhatTheInstalledToolWrites()
    {
        // run() merges both output channels, so anything printed to standard error would also
        // break the comparison with the rules file.
        const Run printed = run(m_root + QStringLiteral("/bin/qvtool"), {QStringLiteral("udev-rules")});
        QCOMPARE(printed.exitCode, 0);
        QFile rules(m_root + QStringLiteral("/lib/udev/rules.d/") + QStringLiteral(QV_UDEV_RULES_NAME));
        QVERIFY(rules.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(rules.readAll()), printed.output);
    }

    void simulatorWhenAskedFor()
    {
        // A separate destination keeps the simulator out of the shared tree and shows that the
        // component brings exactly one file.
        QTemporaryDir dest;
        QVERIFY(install(dest.path(), {QStringLiteral("--component"), QStringLiteral("simulator")}));
        QCOMPARE(filesBelow(dest.path()), QStringList{QStringLiteral("opt/qv/bin/qv-device-sim")});
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
