/*
 * Builds the manual pages of the tool and the app, and the tool's bash completion script, as plain
 * strings. The command table gives names, synopses and option specs; the hashes here add the
 * prose, looked up by exact command name or option spec. Prose goes through roff() before it
 * enters a page, while the page templates carry their own escapes and must not go through it.
 * manPage() and completionScript() choose the builder, and undocumented() lists what the table has
 * but the hashes lack.
 */
#include "CliManual.h"

#include "catalog/ModelCatalog.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qv::cli {

namespace {

// Keyed by the full command name, both words for a sub-command. The table is built on the first
// call and lives until the program ends, so the reference stays valid. A command added or renamed
// elsewhere needs its entry here too.
const QHash<QString, QString> &summaries()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("ports"), QStringLiteral("Lists the serial ports; \"candidate\" marks those that may be a keypad.")},
        {QStringLiteral("send"), QStringLiteral("Sends one command text to the keypad, expecting no answer.")},
        {QStringLiteral("write"), QStringLiteral("Writes one command text and checks that the keypad took it.")},
        {QStringLiteral("ask"), QStringLiteral("Sends one command text and prints the keypad's number answer.")},
        {QStringLiteral("ask-text"), QStringLiteral("Asks the keypad for its model name and prints it.")},
        {QStringLiteral("dump"), QStringLiteral("Sends one command text and prints the raw answer, e.g. a channel dump.")},
        {QStringLiteral("identify"), QStringLiteral("Identifies the keypad: model, firmware version, variant and whether it needs an update.")},
        {QStringLiteral("read"), QStringLiteral("Reads the settings of one channel: every key's text and every parameter.")},
        {QStringLiteral("set-key"), QStringLiteral("Writes the text of one key of a channel.")},
        {QStringLiteral("clear-keys"), QStringLiteral("Clears every key of a channel (asks first unless --yes).")},
        {QStringLiteral("set"), QStringLiteral("Writes one parameter of a channel, e.g. \"mouseVel 50\".")},
        {QStringLiteral("preset list"), QStringLiteral("Lists the presets kept for a model in the user folder.")},
        {QStringLiteral("preset save-as"), QStringLiteral("Reads a channel of the keypad and keeps it as a preset under NAME.")},
        {QStringLiteral("preset load"), QStringLiteral("Writes the preset NAME into a channel of the keypad.")},
        {QStringLiteral("preset delete"), QStringLiteral("Deletes the preset NAME of a model (asks first unless --yes).")},
        {QStringLiteral("stick"), QStringLiteral("Calibrates the stick: its neutral position, its angle, or back to the default.")},
        {QStringLiteral("record"), QStringLiteral("Writes the records A and B raw into the keypad, as the record editor does (for service work).")},
        {QStringLiteral("macro write"), QStringLiteral("Writes the macro of FILE into a macro slot of the keypad.")},
        {QStringLiteral("macro show"), QStringLiteral("Shows the key steps a macro FILE becomes, without a keypad.")},
        {QStringLiteral("backup"), QStringLiteral("Reads every channel of the keypad into the folder DIR.")},
        {QStringLiteral("restore"), QStringLiteral("Writes a backup folder DIR back into the keypad.")},
        {QStringLiteral("history list"), QStringLiteral("Lists the snapshots kept before each preset load, restore, clear and firmware update, newest first: ID, model, local time, action, channels.")},
        {QStringLiteral("history restore"), QStringLiteral("Writes the snapshot ID back into the keypad, with the checks of a restore.")},
        {QStringLiteral("doctor"), QStringLiteral("Tells why a keypad cannot be used on this computer, and whether the flashing tools are found and run.")},
        {QStringLiteral("udev-rules"), QStringLiteral("Prints (or writes to FILE) the udev rules that give users access to the keypads.")},
        {QStringLiteral("flash"), QStringLiteral("Writes a firmware IMAGE into the keypad (backs its settings up first unless --no-backup).")},
        {QStringLiteral("keys search"), QStringLiteral("Finds keys of the catalogue by label, other name or Japanese name, best match first, with their codes.")},
        {QStringLiteral("watch"), QStringLiteral("Prints one line per keypad added, identified or removed, until interrupted (or the first with --once).")},
        {QStringLiteral("diff"), QStringLiteral("Prints what differs between two configurations of a channel (the keypad, a preset, a backup or a snapshot), one line each; exits 0 when equal, 1 when they differ, 2 on a problem.")},
        {QStringLiteral("sheet"), QStringLiteral("Writes a printable sheet of what every button does (PDF, SVG or PNG) from the keypad, a preset or a backup folder.")},
    };
    return table;
}

// An empty `value` makes toolPage() print the option without a placeholder. The placeholder goes
// into the page without roff(), so it should stay a plain word.
struct OptionText
{
    QString value; // placeholder of the value, "" for a flag
    QString help;
};

// Keyed by the spec as commands write it, "=" included: "port=" is found, "port" is not. An option
// that changes from a flag to one with a value needs its key changed here as well. One text serves
// all commands that share the spec, which is why "slot=" explains two uses.
const QHash<QString, OptionText> &optionTexts()
{
    static const QHash<QString, OptionText> table{
        {QStringLiteral("port="), {QStringLiteral("P"), QStringLiteral("The serial port of the keypad, e.g. /dev/ttyACM0 (see \"qvtool ports\").")}},
        {QStringLiteral("model="), {QStringLiteral("ID"), QStringLiteral("The model id; on a port, the keypad must answer with this model.")}},
        {QStringLiteral("channel="), {QStringLiteral("C"), QStringLiteral("The channel of the model (its first channel when not given).")}},
        {QStringLiteral("slot="), {QStringLiteral("NAME"), QStringLiteral("The key (set-key: its name, e.g. \"Right\") or the macro slot number (macro).")}},
        {QStringLiteral("verify"), {QString(), QStringLiteral("Reads the written cells back and fails when they differ.")}},
        {QStringLiteral("yes"), {QString(), QStringLiteral("Does not ask before clearing, deleting or writing over a file.")}},
        {QStringLiteral("json"), {QString(), QStringLiteral("Prints the result as one JSON document with a \"version\" field.")}},
        {QStringLiteral("wait="), {QStringLiteral("MS"), QStringLiteral("How long to wait for the keypad to take the text, in milliseconds.")}},
        {QStringLiteral("layout="), {QStringLiteral("N"), QStringLiteral("The keyboard layout number the macro is shown for.")}},
        {QStringLiteral("release-wait="), {QStringLiteral("MS"), QStringLiteral("The wait after each key release, in milliseconds.")}},
        {QStringLiteral("output="), {QStringLiteral("FILE"), QStringLiteral("Writes to FILE instead of standard output.")}},
        {QStringLiteral("boot-port="), {QStringLiteral("NAME"), QStringLiteral("The port the keypad's boot loader appears on, when it is not found by itself.")}},
        {QStringLiteral("no-backup"), {QString(), QStringLiteral("Flashes without backing the settings up first.")}},
        {QStringLiteral("time-limit="), {QStringLiteral("S"), QStringLiteral("Gives up flashing after S seconds.")}},
        {QStringLiteral("once"), {QString(), QStringLiteral("Waits for the next event only, then exits 0.")}},
        {QStringLiteral("timeout="), {QStringLiteral("S"), QStringLiteral("Stops watching after S seconds (with --once: exit 1 when nothing happened).")}},
        {QStringLiteral("all"), {QString(), QStringLiteral("Takes every channel of the model, one page each.")}},
        {QStringLiteral("format="), {QStringLiteral("F"), QStringLiteral("The sheet's format: pdf, svg or png (300 dpi); by default the suffix of OUT.")}},
        {QStringLiteral("paper="), {QStringLiteral("P"), QStringLiteral("The paper size, a4 or letter; by default the one of the locale.")}},
        {QStringLiteral("language="), {QStringLiteral("L"), QStringLiteral("The sheet's language, en or ja; by default the tool's language.")}},
        {QStringLiteral("preset="), {QStringLiteral("NAME"), QStringLiteral("Takes the channel from the preset NAME of --model (a name in the user folder or a file).")}},
        {QStringLiteral("backup="), {QStringLiteral("DIR"), QStringLiteral("Takes the channels from the backup folder DIR.")}},
        {QStringLiteral("snapshot="), {QStringLiteral("ID"), QStringLiteral("Takes the channel from the snapshot ID of the history in the user folder (see \"qvtool history list\").")}},
        {QStringLiteral("verbose"), {QString(), QStringLiteral("Shows the serial link's diagnostic lines on standard error.")}},
        {QStringLiteral("help"), {QString(), QStringLiteral("Shows the command's synopsis.")}},
    };
    return table;
}

// Every option spec of the table, in order of first use, then --verbose and --help.
QStringList allOptionSpecs(const CommandTable &table)
{
    QStringList specs;
    for (const CliCommand &command : table) {
        for (const QString &spec : command.options) {
            // A list searched for duplicates rather than a set, because the order of first use is
            // the order of the manual page.
            if (!specs.contains(spec))
                specs << spec;
        }
    }
    // Added without the duplicate check, so a command's own options should not name these two;
    // otherwise they would be listed twice.
    specs << QStringLiteral("verbose") << QStringLiteral("help");
    return specs;
}

QString optionName(const QString &spec)
{
    // "port=" becomes "port"; "yes" stays as it is.
    return spec.endsWith(QLatin1Char('=')) ? spec.chopped(1) : spec;
}

// Text for roff: backslashes and hyphens escaped, and no line that starts as a request.
QString roff(QString text)
{
    // Backslashes come first: done after the hyphens, this would also escape the backslashes that
    // the next line adds. "save-as" ends up as "save\-as".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    // An escaped hyphen is set as a real minus sign, so options copied from the page still work; a
    // bare one may be typeset as another character.
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // roff reads a line starting with a dot or an apostrophe as a request. "\&" prints nothing but
    // stops that. Only the start of the whole text is checked, so texts passed here should be a
    // single line.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// A synopsis for roff: the command in bold, the placeholders (upper-case words) in italics.
QString roffSynopsis(const CliCommand &command)
{
    // Relies on the synopsis starting with the command's name. For "macro write --port P --slot
    // NAME FILE" the rest is " --port P --slot NAME FILE", with its leading blank kept as the
    // separator.
    QString rest = command.synopsis.mid(command.name.size());
    // Escaped before the italics are added, since roff() would otherwise break the font changes by
    // escaping their backslashes.
    rest = roff(rest);
    static const QRegularExpression placeholder(QStringLiteral("\\b([A-Z]+)\\b"));
    // Here "\1" is the captured word, so NAME becomes "\fINAME\fR". Lower-case option names do not
    // match.
    rest.replace(placeholder, QStringLiteral("\\fI\\1\\fR"));
    return QStringLiteral("\\fBqvtool %1\\fR%2").arg(roff(command.name), rest);
}

// Both switches start as true, so an entry that gives only a name and a help text appears on both
// pages. QV_SCALE_FACTOR turns `tool` off and is left to the app's page.
struct EnvironmentVariable
{
    QString name;
    QString help;
    bool app = true;  // read by the app
    bool tool = true; // read by qvtool
};

const QList<EnvironmentVariable> &environment()
{
    static const QList<EnvironmentVariable> list{
        {QStringLiteral("QV_DOCUMENTS_DIR"), QStringLiteral("The folder of the user's presets, macros, backups and snapshots, instead of the documents folder.")},
        {QStringLiteral("QV_EXTRA_PORTS"), QStringLiteral("Colon-separated port names listed as keypad candidates besides the serial ports found.")},
        {QStringLiteral("QV_FLASH_TOOLS_PATH"), QStringLiteral("Colon-separated folders where avrdude and dfu-util are looked for, instead of PATH.")},
        {QStringLiteral("QV_VENDOR_BASE_URL"), QStringLiteral("The maker's web address that firmware and news are fetched from.")},
        {QStringLiteral("QV_SCALE_FACTOR"), QStringLiteral("Scales the window and its contents by this factor, e.g. 1.5."), true, false},
    };
    return list;
}

QString header(const QString &program)
{
    // Fills the title line: title, section 1, date, source and manual name. "qv-setting-tool"
    // gives the title "QV\-SETTING\-TOOL". The date is not quoted, so it must contain no blanks or
    // the later fields would shift. QV_RELEASE_DATE and QV_VERSION must expand to string literals
    // for QStringLiteral to accept them.
    return QStringLiteral(".TH %1 1 %2 \"%3 %4\" \"User Commands\"\n")
        .arg(program.toUpper().replace(QLatin1Char('-'), QStringLiteral("\\-")), QStringLiteral(QV_RELEASE_DATE), roff(program),
             QStringLiteral(QV_VERSION));
}

QString environmentSection(bool forApp)
{
    QString out = QStringLiteral(".SH ENVIRONMENT\n");
    for (const EnvironmentVariable &variable : environment()) {
        // The caller's page picks which of the two switches is looked at; a variable that is not
        // read by that program is skipped.
        if (forApp ? !variable.app : !variable.tool)
            continue;
        // ".TP" takes the next line as the tag and the text after it as the indented body, so name
        // and help must each stay on their own line.
        out += QStringLiteral(".TP\n.B %1\n%2\n").arg(roff(variable.name), roff(variable.help));
    }
    return out;
}

QString toolPage(const CommandTable &table)
{
    QString out = header(QStringLiteral("qvtool"));
    out += QStringLiteral(".SH NAME\nqvtool \\- program QV\\-Device keypads from the command line\n");
    out += QStringLiteral(".SH SYNOPSIS\n.B qvtool\n.I COMMAND\n.RI [ OPTIONS ]\n.br\n.B qvtool \\-\\-help\n");
    // "%1" is replaced by the model list, so other text in this template must not contain a
    // percent sign followed by a digit. The hyphens and font changes are already written for roff;
    // only the inserted ids are escaped.
    out += QStringLiteral(".SH DESCRIPTION\n"
                          "Every device operation of the setting tool's screens as a command: identify a keypad, read and "
                          "write its keys and parameters, keep presets, write macros, back it up and flash its firmware. "
                          "Results go to standard output, one line each (or JSON with \\fB\\-\\-json\\fR); problems go to "
                          "standard error as one line that starts with the command's name.\n"
                          ".PP\nThe models are: %1.\n")
               .arg(roff(ModelCatalog::modelIds().join(QStringLiteral(", "))));
    out += QStringLiteral(".SH COMMANDS\n");
    for (const CliCommand &command : table) {
        // The synopsis is the tag line and the summary its body. Commands appear in the order of
        // the table.
        out += QStringLiteral(".TP\n%1\n%2\n").arg(roffSynopsis(command), roff(commandSummary(command.name)));
    }
    // --verbose and --help are described here by hand, which is why the loop further down skips
    // them although allOptionSpecs() includes them.
    out += QStringLiteral(".SH OPTIONS\nEach command takes the options its synopsis names, and these two:\n");
    out += QStringLiteral(".TP\n.B \\-\\-verbose\n%1\n.TP\n.B \\-\\-help\n%2\n")
               .arg(roff(optionHelp(QStringLiteral("verbose"))), roff(optionHelp(QStringLiteral("help"))));
    out += QStringLiteral(".PP\nThe options of the commands:\n");
    for (const QString &spec : allOptionSpecs(table)) {
        if (spec == QLatin1String("verbose") || spec == QLatin1String("help"))
            continue;
        const OptionText text = optionTexts().value(spec);
        // "port=" comes out as "\-\-port" in bold, then "P" in italics, with the help on the line
        // below. A flag gets nothing after its name.
        out += QStringLiteral(".TP\n\\fB\\-\\-%1\\fR%2\n%3\n")
                   .arg(roff(optionName(spec)), text.value.isEmpty() ? QString() : QStringLiteral(" \\fI%1\\fR").arg(text.value),
                        roff(text.help));
    }
    out += QStringLiteral(".PP\nAn argument \\fB\\-\\-\\fR ends the options: what follows is text even when it starts with a hyphen.\n");
    // These numbers repeat the ExitCode values ExitOk, ExitDeviceFailed and ExitUsage, written out
    // as text. A change to the enum does not reach this page by itself.
    out += QStringLiteral(".SH EXIT STATUS\n"
                          ".TP\n.B 0\nDone.\n"
                          ".TP\n.B 1\nThe device (or a file it needed) failed; the reason is on standard error.\n"
                          ".TP\n.B 2\nRefused or wrong usage: an unknown command or option, a missing argument, "
                          "a model or channel that does not exist, or a question answered no.\n"
                          ".PP\n\\fBqvtool diff\\fR ends as \\fBdiff\\fR(1) does: 0 when the two configurations are equal, "
                          "1 when they differ, 2 on any problem (a device that cannot be read included).\n");
    out += environmentSection(false);
    // ".nf" and ".fi" switch line filling off and on again, so that each command stays on its own
    // line; ".RS" and ".RE" indent the block. The commands are fixed text and have to be adapted
    // by hand when an option or a command is renamed.
    out += QStringLiteral(".SH EXAMPLES\n"
                          "Find the keypad and see what it is:\n"
                          ".PP\n.RS\n.nf\nqvtool ports\nqvtool identify \\-\\-port /dev/ttyACM0\n.fi\n.RE\n"
                          ".PP\nRead channel A of a Kiro as JSON:\n"
                          ".PP\n.RS\n.nf\nqvtool read \\-\\-port /dev/ttyACM0 \\-\\-model qv\\-kiro \\-\\-channel A \\-\\-json\n.fi\n.RE\n"
                          ".PP\nKeep channel B as a preset, and load it into channel A later:\n"
                          ".PP\n.RS\n.nf\nqvtool preset save\\-as \\-\\-port /dev/ttyACM0 \\-\\-channel B games\n"
                          "qvtool preset load \\-\\-port /dev/ttyACM0 \\-\\-channel A games\n.fi\n.RE\n"
                          ".PP\nLet users reach the keypads (as root):\n"
                          ".PP\n.RS\n.nf\nqvtool udev\\-rules \\-\\-output /etc/udev/rules.d/70\\-qv\\-device.rules\n.fi\n.RE\n");
    out += QStringLiteral(".SH SEE ALSO\n.BR qv\\-setting\\-tool (1),\n.BR udev (7)\n");
    return out;
}

// Needs no command table, since the app has no commands of its own; apart from the header and the
// environment list, the page is fixed text.
QString appPage()
{
    QString out = header(QStringLiteral("qv-setting-tool"));
    out += QStringLiteral(".SH NAME\nqv\\-setting\\-tool \\- set up QV\\-Device keypads\n");
    out += QStringLiteral(".SH SYNOPSIS\n.B qv\\-setting\\-tool\n.RI [ QT\\-OPTIONS ]\n");
    out += QStringLiteral(".SH DESCRIPTION\n"
                          "The desktop app of the QV\\-Device keypads: it finds the connected keypads, identifies them, "
                          "and sets what each key sends, the parameters of each channel, presets and macros; it backs "
                          "a keypad up and updates its firmware. It speaks English and Japanese.\n"
                          ".PP\nIt takes Qt's own options, such as \\fB\\-platform wayland\\fR; see the Qt documentation.\n");
    out += environmentSection(true);
    out += QStringLiteral(".SH FILES\n.TP\n.I /usr/lib/udev/rules.d/70\\-qv\\-device.rules\n"
                          "Gives the users of the desktop access to the keypads' serial ports.\n");
    out += QStringLiteral(".SH SEE ALSO\n.BR qvtool (1)\n");
    return out;
}

// Shell words, quoted for a bash single-quoted string.
QString shellWords(const QStringList &words)
{
    QStringList quoted;
    // Copied on purpose, as replace() changes the word in place. An apostrophe closes the quotes,
    // is added escaped and opens them again: it's becomes it'\''s.
    for (QString word : words)
        quoted << word.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    // The whole list becomes one quoted argument: A and B give 'A B'. compgen splits it at blanks
    // again, so a word that itself contains a blank would be offered in pieces.
    return QLatin1Char('\'') + quoted.join(QLatin1Char(' ')) + QLatin1Char('\'');
}

// Puts the script together from fixed templates with generated case branches in between: first the
// channels of each model, then the groups, then the commands. The order matters, because each
// piece continues the shell construct the previous one left open. Lists that are known only after
// the last loop are filled in at the end.
QString bashScript(const CommandTable &table)
{
    QStringList tops;
    QHash<QString, QStringList> subs;
    for (const CliCommand &command : table) {
        // "preset load" counts as "preset" at the top level and "load" below it. The group is
        // offered once as a first word, however many sub-commands it has.
        const QString first = command.name.section(QLatin1Char(' '), 0, 0);
        if (!tops.contains(first))
            tops << first;
        if (command.name.contains(QLatin1Char(' ')))
            subs[first] << command.name.section(QLatin1Char(' '), 1);
    }

    QString out = QStringLiteral(
        "# bash completion of qvtool, written by \"qvtool --print-completion bash\" from its command table.\n"
        "_qvtool_channels()\n{\n    case \"$1\" in\n");
    // Collects the channels of all models without repeats. They serve the "*" branch, which
    // answers when no --model was typed yet or its id is unknown.
    QStringList allChannels;
    for (const ModelDescription &model : ModelCatalog::all()) {
        out += QStringLiteral("        %1) echo %2 ;;\n").arg(model.id, shellWords(model.channels));
        for (const QString &channel : model.channels) {
            if (!allChannels.contains(channel))
                allChannels << channel;
        }
    }
    out += QStringLiteral("        *) echo %1 ;;\n    esac\n}\n\n").arg(shellWords(allChannels));
    // "$_qvtool_valued" and "$_qvtool_groups" look like shell variables but are marks that are
    // replaced by lists before this function returns. The word loop steps over the value of an
    // option, so that in "--port X read" the X is not taken for the command. Completing a port
    // relies on "qvtool ports" printing tab-separated columns with the name first and "candidate"
    // last; changing that output means changing the awk call here.
    out += QStringLiteral(
        "_qvtool()\n{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local cmd='' model='' i word\n"
        "    COMPREPLY=()\n"
        "    # The command so far (one word, or two for a group) and the --model given.\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        word=${COMP_WORDS[i]}\n"
        "        if [[ $word == --model ]]; then model=${COMP_WORDS[i+1]}; ((i++)); continue; fi\n"
        "        if [[ $word == -* ]]; then\n"
        "            case \" $_qvtool_valued \" in *\" $word \"*) ((i++)) ;; esac\n"
        "            continue\n"
        "        fi\n"
        "        if [[ -z $cmd ]]; then cmd=$word\n"
        "        else\n"
        "            case \" $_qvtool_groups \" in *\" $cmd \"*) [[ $cmd == *\" \"* ]] || cmd=\"$cmd $word\" ;; esac\n"
        "        fi\n"
        "    done\n"
        "    case $prev in\n"
        "        --port|--boot-port)\n"
        "            COMPREPLY=($(compgen -W \"$(qvtool ports 2>/dev/null | awk -F'\\t' '$NF == \"candidate\" { print $1 }')\" -- \"$cur\"))\n"
        "            return ;;\n"
        "        --model) COMPREPLY=($(compgen -W '%1' -- \"$cur\")); return ;;\n"
        "        --channel) COMPREPLY=($(compgen -W \"$(_qvtool_channels \"$model\")\" -- \"$cur\")); return ;;\n"
        "        --output) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
        "        --backup) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
        "        --preset)\n"
        "            local IFS=$'\\n'\n"
        "            [[ -n $model ]] && COMPREPLY=($(compgen -W \"$(qvtool preset list --model \"$model\" 2>/dev/null)\" -- \"$cur\"))\n"
        "            return ;;\n"
        "    esac\n"
        "    case \" $_qvtool_valued \" in *\" $prev \"*) return ;; esac\n"
        "    if [[ -z $cmd ]]; then\n"
        "        COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    local options='' words='' files=1 presets=0 snapshots=0\n"
        "    case $cmd in\n")
               .arg(ModelCatalog::modelIds().join(QLatin1Char(' ')), tops.join(QLatin1Char(' ')));
    // Applies while just the group is typed: after "preset" the sub-commands are offered and file
    // names are not. The hash has no fixed order, which does no harm because the patterns differ
    // from one another.
    for (auto it = subs.cbegin(); it != subs.cend(); ++it)
        out += QStringLiteral("        %1) words=%2; files=0 ;;\n").arg(it.key(), shellWords(it.value()));

    // One list for the whole tool, since the script skips the word after such an option whatever
    // the command is. An option name should therefore take a value in all commands or in none.
    QStringList valued;
    for (const CliCommand &command : table) {
        QStringList options;
        for (const QString &spec : command.options) {
            options << QStringLiteral("--") + optionName(spec);
            if (spec.endsWith(QLatin1Char('=')) && !valued.contains(options.last()))
                valued << options.last();
        }
        // Not in the commands' own option lists, so they are added here; being flags, they stay
        // out of `valued`.
        options << QStringLiteral("--verbose") << QStringLiteral("--help");
        // Fixed words ("neutral|angle|default") complete as themselves; a NAME of a preset command
        // is a preset of the user folder; any other argument may be a file.
        QStringList fixed;
        // "neutral|angle|default" gives three words to offer. A token that starts with "[" is left
        // out, as it marks something optional.
        for (const QString &token : command.synopsis.split(QLatin1Char(' '))) {
            if (token.contains(QLatin1Char('|')) && !token.startsWith(QLatin1Char('[')))
                fixed << token.split(QLatin1Char('|'));
        }
        // The blank before NAME makes it a word of its own start, so a longer word merely ending
        // in NAME does not count.
        const bool presets = command.name.startsWith(QLatin1String("preset ")) && command.synopsis.contains(QLatin1String(" NAME"));
        // The ID of "history restore" is one of the kept snapshots.
        const bool snapshots = command.synopsis.endsWith(QLatin1String(" ID")) && command.name.startsWith(QLatin1String("history "));
        // File names are the fallback, offered when the synopsis gave no fixed words and the
        // argument is neither a preset nor a snapshot.
        const bool files = fixed.isEmpty() && !presets && !snapshots;
        // A name of two words needs quotes, because a bare blank in a case pattern is a syntax
        // error in bash; "macro write" then matches the two words the script has joined. All six
        // texts go in with a single arg() call, so a percent sign in one of them is not taken for
        // a place to fill.
        out += QStringLiteral("        %1) options=%2; words=%3; files=%4; presets=%5; snapshots=%6 ;;\n")
                   .arg(command.name.contains(QLatin1Char(' ')) ? QLatin1Char('"') + command.name + QLatin1Char('"') : command.name,
                        shellWords(options), shellWords(fixed), files ? QStringLiteral("1") : QStringLiteral("0"),
                        presets ? QStringLiteral("1") : QStringLiteral("0"), snapshots ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Closes the case statement, then tries the sources in turn: options when the word starts with
    // a hyphen, presets, snapshots, and last the fixed words and files. Presets need --model;
    // without it nothing but fixed words can be offered, as files=0 goes with presets=1. IFS is
    // set to a line break so that preset names with blanks stay whole. Snapshot ids are read from
    // the first tab-separated column of "qvtool history list".
    out += QStringLiteral(
        "    esac\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    if ((presets)) && [[ -n $model ]]; then\n"
        "        local IFS=$'\\n'\n"
        "        COMPREPLY=($(compgen -W \"$(qvtool preset list --model \"$model\" 2>/dev/null)\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    if ((snapshots)); then\n"
        "        COMPREPLY=($(compgen -W \"$(qvtool history list 2>/dev/null | cut -f1)\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        "    if ((files)); then COMPREPLY+=($(compgen -f -- \"$cur\")); fi\n"
        "}\n");
    // Has to wait until the loop over the commands has filled `valued`. The marks already stand
    // between double quotes in the script, so the outer apostrophes from shellWords() are cut off:
    // '--port --model' becomes --port --model. An empty list leaves an empty text.
    out.replace(QStringLiteral("$_qvtool_valued"), shellWords(valued).mid(1).chopped(1));
    out.replace(QStringLiteral("$_qvtool_groups"), QStringList(subs.keys()).join(QLatin1Char(' ')));
    out += QStringLiteral("complete -F _qvtool qvtool\n");
    return out;
}

} // namespace

QString commandSummary(const QString &name)
{
    // An unknown name gives an empty string, which undocumented() takes as a missing summary.
    return summaries().value(name);
}

// Takes the spec with its "=", not the bare name: "port=" has a help text, "port" gives an empty
// string.
QString optionHelp(const QString &spec)
{
    return optionTexts().value(spec).help;
}

// Gives one readable entry per gap, such as option "--port", and an empty list when all texts are
// there. Only the help text of an option is looked at, so a forgotten placeholder is not reported.
QStringList undocumented(const CommandTable &table)
{
    QStringList missing;
    for (const CliCommand &command : table) {
        if (commandSummary(command.name).isEmpty())
            missing << QStringLiteral("command \"%1\"").arg(command.name);
    }
    // Includes --verbose and --help, whose texts toolPage() needs even though no command has to
    // list them.
    for (const QString &spec : allOptionSpecs(table)) {
        if (optionHelp(spec).isEmpty())
            missing << QStringLiteral("option \"--%1\"").arg(optionName(spec));
    }
    return missing;
}

QString manPage(const CommandTable &table, const QString &program)
{
    if (program == QLatin1String("qvtool"))
        return toolPage(table);
    if (program == QLatin1String("qv-setting-tool"))
        return appPage();
    // An empty page means the program is unknown; the names must match exactly, including case.
    return {};
}

QString completionScript(const CommandTable &table, const QString &shell)
{
    if (shell == QLatin1String("bash"))
        return bashScript(table);
    // As with manPage(), an empty string tells the caller that there is no script for this shell.
    return {};
}

} // namespace qv::cli
