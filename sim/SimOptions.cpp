/*
 * Turns the command line into the fields of SimOptions. parse walks the arguments once; an option
 * either sets a flag or has takeInt or takeText consume the argument after it, which moves the
 * loop's own index on. The first problem ends the walk with a message in error, while fields set
 * by earlier options keep their new values. The stick's noise and silent run are gathered apart
 * and put into the scenario after the last argument.
 */
#include "SimOptions.h"

#include "SimModel.h"

namespace qv::sim {

namespace {

// Expects i on the option's name and leaves it on the number, so the loop in parse then steps to
// the next option. A number too big for int makes toInt fail and is refused like plain text. value
// is overwritten even then, so callers must go by the result.
bool takeInt(const QStringList &args, int &i, int &value, int minimum, QString *error)
{
    const QString name = args.at(i);
    if (i + 1 >= args.size()) {
        *error = QStringLiteral("%1 needs a number").arg(name);
        return false;
    }
    bool ok = false;
    value = args.at(++i).toInt(&ok);
    if (!ok || value < minimum) {
        *error = QStringLiteral("%1: \"%2\" is not a number of %3 or more").arg(name, args.at(i)).arg(minimum);
        return false;
    }
    return true;
}

bool takeText(const QStringList &args, int &i, QString &value, QString *error)
{
    // Only a missing argument is refused. One that begins with dashes is taken as the value:
    // "--log --silent" names a log file "--silent" and does not set the flag.
    if (i + 1 >= args.size()) {
        *error = QStringLiteral("%1 needs a value").arg(args.at(i));
        return false;
    }
    value = args.at(++i);
    return true;
}

// "FIRST:COUNT", FIRST at least 1, COUNT at least 0.
bool parseRun(const QString &text, int &first, int &count)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // "3:2" gives first 3 and count 2, while "3" and "3:2:1" stop here with both outputs
    // untouched.
    if (parts.size() != 2)
        return false;
    bool firstOk = false;
    bool countOk = false;
    first = parts.at(0).toInt(&firstOk);
    count = parts.at(1).toInt(&countOk);
    return firstOk && countOk && first >= 1 && count >= 0;
}

} // namespace

QString SimOptions::usage()
{
    // The model list follows the table in SimModel, but the options are plain text and have to be
    // kept in step with parse by hand.
    return QStringLiteral(
        "usage: qv-device-sim [--model ID] [--version N] [--direction N] [--memory FILE] [--memory-out FILE]\n"
        "                     [--stick neutral|forward|fixed:X,Y] [--stick-noise N] [--stick-no-answer FIRST:COUNT]\n"
        "                     [--firmware FILE] [--log FILE] [--answer-log FILE] [--port-file FILE] [--seed N]\n"
        "                     [--silent] [--garbage] [--split-bytes] [--split-answers] [--chunk-gap MS] [--delay MS]\n"
        "                     [--busy MS] [--keep-replies] [--vanish-after N] [--vanish-after-bytes N] [--stuck-cells ADDR,ADDR,...]\n"
        "                     [--erased] [--reset-on-prepare]\n"
        "models: %1").arg(SimModel::ids().join(QStringLiteral(", ")));
}

bool SimOptions::parse(const QStringList &args, QString *error)
{
    // Starts at 1 because the first argument is the program's own name. With nothing after it, the
    // loop is skipped and parse succeeds.
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        int number = 0;
        // Flags without a value leave this true. Whoever clears it, helper or branch, has to set
        // error as well, since the check at the end of the loop only returns.
        bool ok = true;
        if (arg == QLatin1String("--model")) {
            ok = takeText(args, i, model, error);
            // find ignores case, but model keeps the spelling that was given.
            if (ok && !SimModel::find(model)) {
                *error = QStringLiteral("unknown model \"%1\"").arg(model);
                ok = false;
            }
        } else if (arg == QLatin1String("--version")) {
            ok = takeInt(args, i, version, 0, error);
        } else if (arg == QLatin1String("--direction")) {
            ok = takeInt(args, i, direction, 0, error);
        } else if (arg == QLatin1String("--memory")) {
            ok = takeText(args, i, memoryFile, error);
        } else if (arg == QLatin1String("--memory-out")) {
            ok = takeText(args, i, memoryOutFile, error);
        } else if (arg == QLatin1String("--stick")) {
            QString text;
            ok = takeText(args, i, text, error);
            // This runs even when the value is missing, with text still empty. The tests of ok
            // below keep the message from takeText from being replaced.
            const std::optional<StickScenario> scenario = StickScenario::parse(text);
            if (ok && !scenario) {
                *error = QStringLiteral("--stick: \"%1\" is not neutral, forward or fixed:X,Y").arg(text);
                ok = false;
            } else if (ok) {
                // Replaces the whole scenario, so noise or a silent run written straight into
                // stick by an earlier option would be lost here.
                stick = *scenario;
            }
        } else if (arg == QLatin1String("--stick-noise")) {
            ok = takeInt(args, i, stickNoise, 0, error);
        } else if (arg == QLatin1String("--stick-no-answer")) {
            QString text;
            ok = takeText(args, i, text, error);
            if (ok && !parseRun(text, stickSilentFirst, stickSilentCount)) {
                *error = QStringLiteral("--stick-no-answer: \"%1\" is not FIRST:COUNT (FIRST from 1)").arg(text);
                ok = false;
            }
        } else if (arg == QLatin1String("--firmware")) {
            ok = takeText(args, i, firmwareFile, error);
        } else if (arg == QLatin1String("--log")) {
            ok = takeText(args, i, logFile, error);
        } else if (arg == QLatin1String("--answer-log")) {
            ok = takeText(args, i, answerLogFile, error);
        } else if (arg == QLatin1String("--port-file")) {
            ok = takeText(args, i, portFile, error);
        } else if (arg == QLatin1String("--seed")) {
            ok = takeInt(args, i, number, 0, error);
            // seed is unsigned while takeInt fills an int, hence the detour through number; the
            // highest seed that can be given is 2147483647.
            seed = unsigned(number);
        } else if (arg == QLatin1String("--silent")) {
            silent = true;
        } else if (arg == QLatin1String("--garbage")) {
            garbage = true;
        } else if (arg == QLatin1String("--split-bytes")) {
            splitBytes = true;
        } else if (arg == QLatin1String("--split-answers")) {
            splitAnswers = true;
        } else if (arg == QLatin1String("--keep-replies")) {
            keepReplies = true;
        } else if (arg == QLatin1String("--chunk-gap")) {
            ok = takeInt(args, i, chunkGapMs, 0, error);
        } else if (arg == QLatin1String("--delay")) {
            ok = takeInt(args, i, delayMs, 0, error);
        } else if (arg == QLatin1String("--busy")) {
            ok = takeInt(args, i, busyMs, 0, error);
        } else if (arg == QLatin1String("--vanish-after")) {
            ok = takeInt(args, i, vanishAfter, 0, error);
        } else if (arg == QLatin1String("--vanish-after-bytes")) {
            ok = takeInt(args, i, vanishAfterBytes, 0, error);
        } else if (arg == QLatin1String("--erased")) {
            erased = true;
        } else if (arg == QLatin1String("--reset-on-prepare")) {
            resetOnPrepare = true;
        } else if (arg == QLatin1String("--stuck-cells")) {
            QString text;
            ok = takeText(args, i, text, error);
            for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool isNumber = false;
                // Items are added to what is already there, so the option may be repeated, and
                // "100,,205" gives two addresses. An item that is not a number adds a 0 before the
                // check, but parse then fails.
                stuckCells.append(item.toInt(&isNumber));
                if (ok && !isNumber) {
                    *error = QStringLiteral("--stuck-cells: \"%1\" is not a list of addresses").arg(text);
                    ok = false;
                }
            }
        } else {
            *error = QStringLiteral("unknown option \"%1\"").arg(arg);
            ok = false;
        }
        if (!ok)
            return false;
    }
    // The stick options may come before or after --stick.
    if (stickNoise >= 0)
        stick.noise = stickNoise;
    // Unlike the noise, these two are copied whether or not the option was given, replacing what
    // the scenario held. After "--stick-no-answer 3:2" they are 3 and 2.
    stick.silentFirst = stickSilentFirst;
    stick.silentCount = stickSilentCount;
    return true;
}

} // namespace qv::sim
