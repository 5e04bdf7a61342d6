// qvtool commands that help set a computer up for the keypads: doctor, udev-rules.
#include "CliCommand.h"
#include "CliJson.h"

#include "firmware/UpdaterTools.h"
#include "link/LinkConsole.h"
#include "platform/SystemCheck.h"
#include "platform/UdevRules.h"
#include "platform/UserFiles.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>

namespace qv::cli {

namespace {

// Implements two setup commands that end in a report or a text rather than a change to a keypad.
// doctor collects the findings of the system check and of the flash tool check in one report,
// prints them as lines or as one JSON object, and takes its exit status from report.allWell().
// udev-rules produces the rules text and sends it to the standard output or to a file.
QString levelWord(SystemFinding::Level level)
{
    switch (level) {
    case SystemFinding::Level::Ok:
        return QStringLiteral("ok");
    case SystemFinding::Level::Note:
        return QStringLiteral("note");
    case SystemFinding::Level::Problem:
        break;
    }
    return QStringLiteral("problem");
}

QCoro::Task<int> runDoctor(CliArgs args)
{
    if (!args.positional.isEmpty()) {
        printError(QStringLiteral("qvtool doctor: takes no arguments"));
        co_return ExitUsage;
    }
    // Opening the ports must not bury the report under the link's diagnostic lines.
    setLinkConsoleSink([](const QString &) {});
    SystemCheckReport report = co_await runSystemCheck(systemCheckSources());
    const QString folder = updaterFolder();
    // Added to the same report, so these findings are printed and counted together with those of
    // the system check.
    report.findings << co_await flashToolFindings(folder);
    const bool json = args.isSet(QStringLiteral("json"));
    int problems = 0;
    QJsonArray findings;
    for (const SystemFinding &finding : report.findings) {
        if (json) {
            QJsonObject entry;
            entry.insert(QStringLiteral("level"), levelWord(finding.level));
            entry.insert(QStringLiteral("text"), finding.text);
            findings.append(entry);
        } else {
            // The longest word, "problem", has 7 letters, so a width of 8 leaves at least one
            // space and lines the texts up in a column.
            printOut(levelWord(finding.level).leftJustified(8) + finding.text);
        }
        // Counted in both output modes, because the JSON object and the closing message each give
        // the number.
        if (finding.level == SystemFinding::Level::Problem)
            ++problems;
    }
    // Printed before the verdict, so a caller gets the whole object even when the command ends
    // with a failure status.
    if (json) {
        QJsonObject document;
        document.insert(QStringLiteral("findings"), findings);
        document.insert(QStringLiteral("problems"), problems);
        document.insert(QStringLiteral("allWell"), report.allWell());
        printJson(document);
    }
    if (report.allWell()) {
        // Left out with --json, where an extra line would break the output as a single JSON
        // document.
        if (!json)
            printOut(QStringLiteral("all is well"));
        co_return ExitOk;
    }
    printError(problems == 1 ? QStringLiteral("qvtool doctor: 1 problem found")
                             : QStringLiteral("qvtool doctor: %1 problems found").arg(problems));
    co_return ExitDeviceFailed;
}

QCoro::Task<int> runUdevRules(CliArgs args)
{
    const QString output = args.value(QStringLiteral("output"));
    // An --output with an empty value is refused here. Otherwise the test for an empty output
    // further down would take it as not given and print the rules instead of writing a file.
    if (!args.positional.isEmpty() || (args.isSet(QStringLiteral("output")) && output.isEmpty())) {
        printError(QStringLiteral("qvtool udev-rules: takes only --output FILE"));
        co_return ExitUsage;
    }
    const QString text = udevRulesText();
    if (output.isEmpty()) {
        // Written as UTF-8 bytes, as in the file case, so redirecting the output gives the same
        // content as --output.
        std::fputs(text.toUtf8().constData(), stdout);
        std::fflush(stdout);
        co_return ExitOk;
    }
    // Whole or not at all: udev must never read half a rules file.
    if (const FileWrite written = writeFileWhole(output, text.toUtf8()); !written) {
        printError(QStringLiteral("qvtool udev-rules: cannot write %1: %2").arg(output, written.cause()));
        // A path that names no place for a file is the caller's mistake; a full disk or a
        // refused write is a failure.
        const bool badPath = written.error == ENOENT || written.error == ENOTDIR || written.error == EISDIR
                             || written.error == ENAMETOOLONG;
        // For example, a missing parent folder gives ENOENT and ends with ExitUsage, while EACCES
        // or ENOSPC ends with ExitDeviceFailed.
        co_return badPath ? ExitUsage : ExitDeviceFailed;
    }
    co_return ExitOk;
}

} // namespace

void registerDoctorCommands(CommandTable &table)
{
    table << CliCommand{QStringLiteral("doctor"), QStringLiteral("doctor [--json]"), {QStringLiteral("json")}, runDoctor}
          << CliCommand{QStringLiteral("udev-rules"), QStringLiteral("udev-rules [--output FILE]"), {QStringLiteral("output=")}, runUdevRules};
}

} // namespace qv::cli
