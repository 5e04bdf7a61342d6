// The Debian package: built by cpack from this build, unpacked into a scratch root with dpkg -x.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "InstalledFiles.h"

namespace {

const QString appId = QStringLiteral(QV_APP_ID);

// The exit code stays -1 when the program gave no normal exit, so a check against 0 fails without
// a separate flag.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects its output. An empty workDir keeps the working directory
// of the test.
Run run(const QString &program, const QStringList &args, const QString &workDir = {})
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, args);
    Run result;
    // Also taken when the program could not be started. The limit is 300000 ms, five minutes, and
    // the output is dropped in these cases.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Every file and symbolic link below `root`, relative to it, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // System is needed for symbolic links whose target does not exist, and Hidden for names that
    // begin with a dot. Folders themselves are not listed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, and the caller compares whole lists.
    files.sort();
    return files;
}

} // namespace

// initTestCase builds and unpacks the package once, and the tests then only read m_deb and m_root.
// QtTest runs it first and skips the tests if it fails. Everything lies below m_work, which is
// removed with the object.
class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    // Full path of the package, empty until initTestCase has found it.
    QString m_deb;
    QString m_root; // where the package is unpacked

    // With a single field name dpkg-deb prints just the value. A failed run gives an empty string,
    // which does not match any expected value.
    QString field(const QString &name)
    {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, name}).out.trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked up front so that a missing tool gives a clear message instead of a failed cpack
        // run.
        for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), "dpkg-dev is missing: run scripts/install-deps.sh");
        const QString out = m_work.path() + QStringLiteral("/out");
        // -B sends the package to the scratch folder, so nothing from an earlier packaging run can
        // be picked up by the search below.
        const Run packed = run(QStringLiteral(QV_CPACK_COMMAND),
                               {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out, QStringLiteral("--config"),
                                QStringLiteral(QV_BUILD_DIR "/CPackConfig.cmake")},
                               QStringLiteral(QV_BUILD_DIR));
        QVERIFY2(packed.exitCode == 0, qPrintable(packed.out + packed.err));
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")});
        // Exactly one package is expected, which makes taking the first one unambiguous.
        QCOMPARE(debs.size(), 1);
        m_deb = out + QLatin1Char('/') + debs.first();
        m_root = m_work.path() + QStringLiteral("/root");
        // -x only unpacks the files. It does not run the maintainer scripts or register the
        // package, so postinst is tested separately.
        const Run unpacked = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.err));
    }

    void controlNamesTheDependencies()
    {
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), m_deb});
        QCOMPARE(info.exitCode, 0);
        QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("qv-setting-tool"));
        QCOMPARE(field(QStringLiteral("Version")), QStringLiteral(QV_VERSION));
        // Asked from dpkg rather than fixed, so the test holds on other architectures.
        QCOMPARE(field(QStringLiteral("Architecture")), run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed());
        // From the libraries the binaries link (dpkg-shlibdeps), plus the platform plugins.
        const QString depends = field(QStringLiteral("Depends"));
        // Looks for names inside the field, because Depends can also carry version bounds and
        // further packages.
        for (const char *package : {"libqt6widgets6", "libqt6network6", "libserialport0", "libqcoro6core0", "libc6", "qt6-qpa-plugins"})
            QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(package + QStringLiteral(" not in: ") + depends));
        const QString recommends = field(QStringLiteral("Recommends"));
        for (const char *package : {"avrdude", "dfu-util", "qt6-wayland"})
            QVERIFY2(recommends.contains(QLatin1String(package)), qPrintable(recommends));
        // --info lists the control files too, which is where the script's name shows up.
        QVERIFY(info.out.contains(QStringLiteral("postinst")));
    }

    void holdsTheToolsAndTheirDesktopFiles()
    {
        // Compared as whole lists, so a missing file fails as well as an extra one. Paths are
        // relative to the root, as in usr/bin/qvtool.
        const QStringList expected = installedFiles(QStringLiteral("usr/"));
        // No simulator, nothing outside /usr.
        QCOMPARE(filesBelow(m_root), expected);
        // Stripped: no debugging sections left in the programs.
        for (const QString &program : QStringList{"qvtool", "qv-setting-tool"}) {
            const Run sections = run(QStringLiteral("readelf"), {QStringLiteral("-S"), m_root + QStringLiteral("/usr/bin/") + program});
            // Shows that readelf really read the program; empty output would otherwise pass the
            // next check.
            QVERIFY(sections.out.contains(QStringLiteral(".text")));
            QVERIFY2(!sections.out.contains(QStringLiteral(".debug_info")), qPrintable(program));
        }
    }

    void packagedToolRunsAndWroteItsRules()
    {
        const QString qvtool = m_root + QStringLiteral("/usr/bin/qvtool");
        // Started straight from the unpacked tree, without installing the package.
        const Run printed = run(qvtool, {QStringLiteral("udev-rules")});
        QCOMPARE(printed.exitCode, 0);
        QFile rules(m_root + QStringLiteral("/usr/lib/udev/rules.d/") + QStringLiteral(QV_UDEV_RULES_NAME));
        QVERIFY(rules.open(QIODevice::ReadOnly));
        // run does not trim the output, so the final newline has to match as well.
        QCOMPARE(QString::fromUtf8(rules.readAll()), printed.out);
    }

    void postInstallReloadsTheRules()
    {
        const QString control = m_work.path() + QStringLiteral("/control");
        // The control files are not part of what -x unpacked, so they are extracted here into a
        // folder of their own.
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--control"), m_deb, control}).exitCode, 0);
        QFile postinst(control + QStringLiteral("/postinst"));
        QVERIFY(postinst.open(QIODevice::ReadOnly));
        // dpkg executes the script directly, so it needs the execute bit.
        QVERIFY(postinst.permissions() & QFileDevice::ExeOwner);
        const QString script = QString::fromUtf8(postinst.readAll());
        QVERIFY(script.contains(QStringLiteral("udevadm control --reload-rules")));
        QVERIFY(script.contains(QStringLiteral("udevadm trigger --subsystem-match=tty")));
        // It survives a system without udev, as in a container or a chroot.
        const Run noUdev = run(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                      QStringLiteral("PATH=/nonexistent; . %1").arg(postinst.fileName())});
        QCOMPARE(noUdev.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
