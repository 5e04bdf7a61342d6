// qvtool commands over the settings model: key assignment, All Key Clear, parameters, presets.
#include "CliCommand.h"
#include "CliDevice.h"

#include "catalog/ModelCatalog.h"
#include "settings/PresetFile.h"
#include "settings/PresetStore.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTexts.h"

#include <QFile>
#include <QTextStream>

#include <memory>
#include <optional>

namespace qv::cli {

namespace {

struct Options
{
    QString command; // for messages: "set-key", "preset load", ...
    QString port;
    QString model;
    QString channel;
    QString slot;
    bool yes = false;
    bool verify = false;
    QStringList positional;
};

// Parses "--name value" pairs, "--yes" and positional arguments; nothing (after a message) on
// wrong usage. `allowed` lists the options the command takes.
std::optional<Options> parseOptions(const QString &command, const QStringList &args, const QStringList &allowed)
{
    Options options;
    options.command = command;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            options.positional << (arg == QLatin1String("--") ? args.mid(i + 1) : QStringList{arg});
            if (arg == QLatin1String("--"))
                break;
            continue;
        }
        if (!allowed.contains(arg)) {
            printError(QStringLiteral("qvtool %1: unknown option \"%2\"").arg(command, arg));
            return std::nullopt;
        }
        if (arg == QLatin1String("--yes")) {
            options.yes = true;
            continue;
        }
        if (arg == QLatin1String("--verify")) {
            options.verify = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            printError(QStringLiteral("qvtool %1: %2 needs a value").arg(command, arg));
            return std::nullopt;
        }
        const QString value = args.at(++i);
        if (arg == QLatin1String("--port"))
            options.port = value;
        else if (arg == QLatin1String("--model"))
            options.model = value;
        else if (arg == QLatin1String("--channel"))
            options.channel = value;
        else if (arg == QLatin1String("--slot"))
            options.slot = value;
    }
    return options;
}

// Confirmations come from --yes or from a "y" typed on the terminal; the preset name is the
// one given on the command line.
class CliPrompts : public SettingsPrompts
{
public:
    CliPrompts(bool yes, QString name)
        : m_yes(yes)
        , m_name(std::move(name))
    {
    }

    QCoro::Task<bool> confirm(QString message) override
    {
        if (m_yes)
            co_return true;
        QTextStream out(stdout);
        out << message << " [y/N] " << Qt::flush;
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        co_return answer == QLatin1String("y") || answer == QLatin1String("yes");
    }

    QCoro::Task<std::optional<QString>> askName(QString) override { co_return m_name; }

private:
    bool m_yes;
    QString m_name;
};

// A settings model on the device of the options, before any read.
struct Session
{
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<CliPrompts> prompts;
    QString channel;
};

// Finds the model and checks the channel; the device is only asked for its model when no
// --model was given.
QCoro::Task<std::optional<Session>> openSession(Options options, QString presetName, int *exitCode)
{
    if (options.port.isEmpty()) {
        printError(QStringLiteral("qvtool %1: --port is required").arg(options.command));
        *exitCode = ExitUsage;
        co_return std::nullopt;
    }
    const ResolvedModel resolved = co_await resolveModel(options.command, options.port, options.model);
    if (resolved.silent)
        printError(QStringLiteral("qvtool %1: the device on %2 does not answer").arg(options.command, options.port));
    if (!resolved.model) {
        *exitCode = resolved.exitCode;
        co_return std::nullopt;
    }
    const ModelDescription *model = resolved.model;
    Session session;
    session.channel = options.channel.isEmpty() ? model->channels.value(0) : options.channel;
    if (model->channelIndex(session.channel) < 0) {
        printError(QStringLiteral("qvtool %1: %2 has no channel \"%3\" (channels: %4)")
                       .arg(options.command, model->name, session.channel, model->channels.join(QStringLiteral(", "))));
        *exitCode = ExitUsage;
        co_return std::nullopt;
    }
    session.settings = std::make_unique<SettingsModel>(*model, options.port);
    session.prompts = std::make_unique<CliPrompts>(options.yes, presetName);
    session.settings->setPrompts(session.prompts.get());
    co_return std::move(session);
}

// Reads the channel, as the screen does before anything is changed; the layout it reports
// decides how key labels become codes.
QCoro::Task<bool> readChannel(Session &session, QString command)
{
    const bool read = co_await session.settings->changeChannel(session.channel);
    if (read)
        co_return true;
    printError(QStringLiteral("qvtool %1: %2").arg(command, session.settings->message()));
    co_return false;
}

int failWith(const SettingsModel &settings, const QString &command)
{
    printError(QStringLiteral("qvtool %1: %2").arg(command, settings.message()));
    return ExitDeviceFailed;
}

// --verify: the channel read back; anything that did not take goes to standard error.
QCoro::Task<bool> verified(SettingsModel &settings, QString command, QMap<QString, QString> assignments, QStringList paramKeys)
{
    const SettingsModel::ChannelCheck check = co_await settings.verifyChannel(assignments, paramKeys);
    if (check.ok())
        co_return true;
    printError(QStringLiteral("qvtool %1: %2").arg(command, SettingsModel::checkMessage(check)));
    co_return false;
}

QCoro::Task<int> runSetKey(QStringList args)
{
    const QStringList allowed{QStringLiteral("--port"), QStringLiteral("--model"), QStringLiteral("--channel"), QStringLiteral("--slot"),
                              QStringLiteral("--verify")};
    const std::optional<Options> options = parseOptions(QStringLiteral("set-key"), args, allowed);
    if (!options)
        co_return ExitUsage;
    if (options->slot.isEmpty() || options->positional.size() != 1) {
        printError(QStringLiteral("qvtool set-key: give --slot NAME and one TEXT (\"\" clears the key)"));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(*options, QString(), &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    const QString text = options->positional.first();
    if (settings.model().slotIndex(options->slot) < 0) {
        printError(QStringLiteral("qvtool set-key: %1 has no button \"%2\" (buttons: %3)")
                       .arg(settings.model().name, options->slot, settings.model().functions.join(QStringLiteral(", "))));
        co_return ExitUsage;
    }
    const bool read = co_await readChannel(*session, options->command);
    if (!read)
        co_return ExitDeviceFailed;
    // Refused as the screen would refuse it, before anything is written.
    if (const QString refusal = settings.assignmentRefusal(options->slot, text); !refusal.isEmpty()) {
        printError(QStringLiteral("qvtool set-key: %1").arg(refusal));
        co_return ExitUsage;
    }
    const bool written = co_await settings.updateKey(options->slot, text, true);
    if (!written)
        co_return failWith(settings, options->command);
    if (options->verify) {
        QMap<QString, QString> meant;
        meant.insert(options->slot, text);
        const QStringList noParams;
        const bool took = co_await verified(settings, options->command, meant, noParams);
        if (!took)
            co_return ExitDeviceFailed;
    }
    printOut(settings.keyTexts().value(options->slot));
    co_return ExitOk;
}

QCoro::Task<int> runClearKeys(QStringList args)
{
    const QStringList allowed{QStringLiteral("--port"), QStringLiteral("--model"), QStringLiteral("--channel"), QStringLiteral("--yes")};
    const std::optional<Options> options = parseOptions(QStringLiteral("clear-keys"), args, allowed);
    if (!options)
        co_return ExitUsage;
    if (!options->positional.isEmpty()) {
        printError(QStringLiteral("qvtool clear-keys: unexpected argument \"%1\"").arg(options->positional.first()));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(*options, QString(), &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    const bool read = co_await readChannel(*session, options->command);
    if (!read)
        co_return ExitDeviceFailed;
    const bool confirmed = co_await settings.allKeyClear();
    if (!confirmed) {
        printError(QStringLiteral("qvtool clear-keys: not confirmed, nothing written"));
        co_return ExitUsage;
    }
    int cleared = 0;
    for (const QString &slot : settings.model().functions) {
        if (settings.keyTexts().value(slot) == slot + QStringLiteral(" : "))
            ++cleared;
    }
    // The keys were read back: any that kept an assignment is named by the message line.
    if (cleared != settings.model().slotCount() || !settings.notTaken().isEmpty() || !settings.message().isEmpty())
        co_return failWith(settings, options->command);
    printOut(QStringLiteral("cleared %1 keys on channel %2").arg(cleared).arg(session->channel));
    co_return ExitOk;
}


QCoro::Task<int> runSet(QStringList args)
{
    const QStringList allowed{QStringLiteral("--port"), QStringLiteral("--model"), QStringLiteral("--channel"), QStringLiteral("--verify")};
    const std::optional<Options> options = parseOptions(QStringLiteral("set"), args, allowed);
    if (!options)
        co_return ExitUsage;
    if (options->positional.size() != 2) {
        printError(QStringLiteral("qvtool set: give one KEY and one ENTRY"));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(*options, QString(), &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    const ModelDescription &model = settings.model();
    const QString key = options->positional.at(0);
    const QString entry = options->positional.at(1);
    const QString command = options->command;
    if (!model.editableParams.contains(key)) {
        printError(QStringLiteral("qvtool set: %1 has no setting \"%2\" (settings: %3)")
                       .arg(model.name, key, model.editableParams.join(QStringLiteral(", "))));
        co_return ExitUsage;
    }

    // Everything the screen could not send is refused here, before the device is touched.
    const bool colourComponent = model.ledColorComponents && key.startsWith(QLatin1String("led")) && key != QLatin1String("led");
    const bool colourEntry = !model.ledColorComponents && (key == QLatin1String("ledA") || key == QLatin1String("ledB"));
    double number = 0;
    bool checked = false;
    if (key == QLatin1String("releaseWait")) {
        if (const QString refusal = SettingsModel::releaseWaitRefusal(entry); !refusal.isEmpty()) {
            printError(QStringLiteral("qvtool set: %1").arg(refusal));
            co_return ExitUsage;
        }
    } else if (key == QLatin1String("mouseVel") || colourComponent) {
        const int maximum = colourComponent ? 127 : 100;
        bool ok = false;
        number = entry.toDouble(&ok);
        if (!ok || number < 0 || number > maximum) {
            printError(QStringLiteral("qvtool set: %1 takes a number from 0 to %2").arg(key).arg(maximum));
            co_return ExitUsage;
        }
    } else if (key == QLatin1String("rotation")) {
        const QStringList on{QStringLiteral("on"), QStringLiteral("1"), QStringLiteral("true")};
        const QStringList off{QStringLiteral("off"), QStringLiteral("0"), QStringLiteral("false")};
        if (!on.contains(entry) && !off.contains(entry)) {
            printError(QStringLiteral("qvtool set: rotation takes on or off"));
            co_return ExitUsage;
        }
        checked = on.contains(entry);
    } else {
        if (colourEntry && model.channelIndex(session->channel) != (key == QLatin1String("ledA") ? 0 : 1)) {
            printError(QStringLiteral("qvtool set: %1 is the colour of channel %2").arg(key, key.right(1)));
            co_return ExitUsage;
        }
        const QStringList entries = settings.choices(key);
        if (!entries.contains(entry)) {
            printError(QStringLiteral("qvtool set: \"%1\" is not an entry of %2 (entries: %3)")
                           .arg(entry, key, entries.join(QStringLiteral(", "))));
            co_return ExitUsage;
        }
    }

    const bool read = co_await readChannel(*session, command);
    if (!read)
        co_return ExitDeviceFailed;
    const QString writeError = SettingsTexts::text(QStringLiteral("main2.writeError"));
    bool written = true;
    if (key == QLatin1String("mode"))
        written = co_await settings.changeMode(key, entry);
    else if (key.startsWith(QLatin1String("sense")))
        written = co_await settings.changeSense(key, entry);
    else if (key == QLatin1String("stickMode"))
        written = co_await settings.changeStick(QStringLiteral("stick"), entry);
    else if (key == QLatin1String("rotation"))
        written = co_await settings.changeRotation(checked);
    else if (key == QLatin1String("mouseVel"))
        co_await settings.changeMouseVelocity(number);
    else if (key == QLatin1String("wheelVel"))
        written = co_await settings.changeWheelVelocity(QStringLiteral("wheelVelocity"), entry);
    else if (key == QLatin1String("led"))
        written = co_await settings.ledUpdate(key, entry);
    else if (colourEntry)
        written = co_await settings.ledColorUpdate(QStringLiteral("ledColor"), entry);
    else if (colourComponent)
        written = co_await settings.ledColorUpdate(key, number);
    else if (key == QLatin1String("keyboard"))
        written = co_await settings.keyboardUpdate(key, entry);
    else if (key == QLatin1String("releaseWait"))
        written = co_await settings.changeReleaseWait(entry);
    if (!written || settings.message() == writeError)
        co_return failWith(settings, command);
    if (options->verify) {
        const QMap<QString, QString> noKeys;
        const QStringList keys{key};
        const bool took = co_await verified(settings, command, noKeys, keys);
        if (!took)
            co_return ExitDeviceFailed;
    }
    printOut(QStringLiteral("%1: %2").arg(key, entry));
    // What the screen shows after such a write, such as the note on Pad mode.
    if (settings.message() == SettingsTexts::text(QStringLiteral("main2.macPadMode")))
        printOut(settings.message());
    co_return ExitOk;
}

QCoro::Task<int> runPreset(QStringList args)
{
    const QString sub = args.value(0);
    args = args.mid(1);
    const QString command = QStringLiteral("preset ") + sub;
    const QStringList deviceOptions{QStringLiteral("--port"), QStringLiteral("--model"), QStringLiteral("--channel")};

    if (sub == QLatin1String("list")) {
        const std::optional<Options> options = parseOptions(command, args, {QStringLiteral("--model")});
        if (!options || options->model.isEmpty() || !options->positional.isEmpty()) {
            printError(QStringLiteral("qvtool preset list: give --model ID"));
            co_return ExitUsage;
        }
        const ModelDescription *model = modelFromOption(command, options->model);
        if (!model)
            co_return ExitUsage;
        SettingsModel settings(*model, QString());
        co_await settings.loadFiles();
        for (const QString &name : settings.presetNames())
            printOut(name);
        co_return ExitOk;
    }

    if (sub == QLatin1String("delete")) {
        const std::optional<Options> options = parseOptions(command, args, {QStringLiteral("--model"), QStringLiteral("--yes")});
        if (!options || options->model.isEmpty() || options->positional.size() != 1) {
            printError(QStringLiteral("qvtool preset delete: give --model ID and one NAME"));
            co_return ExitUsage;
        }
        const ModelDescription *model = modelFromOption(command, options->model);
        if (!model)
            co_return ExitUsage;
        CliPrompts prompts(options->yes, QString());
        SettingsModel settings(*model, QString());
        settings.setPrompts(&prompts);
        co_await settings.loadFiles();
        settings.setSelectedIndex(int(settings.presetNames().indexOf(options->positional.first())));
        if (settings.selectedIndex() < 0) {
            printError(QStringLiteral("qvtool preset delete: no preset \"%1\" for %2").arg(options->positional.first(), model->id));
            co_return ExitUsage;
        }
        const bool deleted = co_await settings.deletePresetFile();
        if (!deleted) {
            if (settings.message().isEmpty()) {
                printError(QStringLiteral("qvtool preset delete: not confirmed, nothing deleted"));
                co_return ExitUsage;
            }
            co_return failWith(settings, command);
        }
        printOut(settings.message());
        co_return ExitOk;
    }

    if (sub != QLatin1String("save-as") && sub != QLatin1String("load")) {
        printError(QStringLiteral("qvtool preset: unknown sub-command \"%1\" (list, save-as, load, delete)").arg(sub));
        co_return ExitUsage;
    }
    const std::optional<Options> options = parseOptions(command, args, deviceOptions);
    if (!options || options->positional.size() != 1) {
        printError(QStringLiteral("qvtool %1: give --port P and one NAME").arg(command));
        co_return ExitUsage;
    }
    const QString name = options->positional.first();
    if (!PresetStore::isSafeName(name)) {
        printError(QStringLiteral("qvtool %1: %2").arg(command, SettingsTexts::text(QStringLiteral("main2.presetNameInvalid"))));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(*options, name, &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    co_await settings.loadFiles();

    if (sub == QLatin1String("load")) {
        settings.setSelectedIndex(int(settings.presetNames().indexOf(name)));
        if (settings.selectedIndex() < 0) {
            printError(QStringLiteral("qvtool preset load: no preset \"%1\" for %2").arg(name, settings.modelId()));
            co_return ExitUsage;
        }
        // A preset of another model is refused before the device is touched.
        QFile file(PresetStore(settings.presetFolder()).pathOf(name));
        if (file.open(QIODevice::ReadOnly) && !PresetFile::parse(QString::fromUtf8(file.readAll())).isFor(settings.modelId())) {
            printError(SettingsTexts::foreignPreset(settings.model().family == AddressFamily::FourDigit));
            co_return ExitUsage;
        }
    }
    const bool read = co_await readChannel(*session, command);
    if (!read)
        co_return ExitDeviceFailed;
    bool done = false;
    if (sub == QLatin1String("load"))
        done = co_await settings.readPresetFile();
    else
        done = co_await settings.saveAsPresetFile();
    if (!done)
        co_return failWith(settings, command);
    printOut(settings.message());
    co_return ExitOk;
}

} // namespace

void registerSettingsCommands(CommandTable &table)
{
    table.append({QStringLiteral("set-key"), QStringLiteral("set-key --port P [--model ID] --channel C --slot NAME [--verify] TEXT"), runSetKey});
    table.append({QStringLiteral("clear-keys"), QStringLiteral("clear-keys --port P [--model ID] --channel C [--yes]"), runClearKeys});
    table.append({QStringLiteral("set"), QStringLiteral("set --port P [--model ID] --channel C [--verify] KEY ENTRY"), runSet});
    table.append({QStringLiteral("preset"),
                  QStringLiteral("preset list --model ID | preset save-as|load --port P [--model ID] --channel C NAME | "
                                 "preset delete --model ID NAME [--yes]"),
                  runPreset});
}

} // namespace qv::cli
