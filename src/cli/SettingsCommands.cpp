// qvtool commands over the settings model: key assignment, All Key Clear, parameters, presets.
#include "CliCommand.h"
#include "CliDevice.h"
#include "CliJson.h"

#include "catalog/ModelCatalog.h"
#include "keys/KeyAssignment.h"
#include "link/PortStatus.h"
#include "platform/UserFiles.h"
#include "settings/PresetFile.h"
#include "settings/PresetStore.h"
#include "settings/MessageLine.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTexts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFileInfo>
#include <QTextStream>

#include <memory>
#include <optional>

namespace qv::cli {

namespace {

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
        const bool yes = confirmOnTerminal(message, m_yes);
        m_refused = m_refused || !yes;
        co_return yes;
    }

    // A question was answered no: the command stopped there, not at the device.
    bool refused() const { return m_refused; }

    QCoro::Task<std::optional<QString>> askName(QString) override { co_return m_name; }

    // qvtool diff shows what a load would change; the load itself goes on as told.
    QCoro::Task<bool> confirmChanges(QString, QList<ChannelChanges>) override { co_return true; }

    // qvtool backup and restore take their folder as an argument.
    QCoro::Task<std::optional<QString>> chooseFolder(FolderUse, QString) override { co_return std::nullopt; }

private:
    bool m_yes;
    bool m_refused = false;
    QString m_name;
};

// A settings model on the device of the options, before any read.
struct Session
{
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<CliPrompts> prompts;
    QString channel;
};

// Commands that load no preset; a named value, as no temporary may be built inside a co_await
// expression (g++ 12).
const QString NoPreset;

// The device of the command line (see openDevice), with a settings model on it before any read.
QCoro::Task<std::optional<Session>> openSession(const CliArgs &args, const QString &presetName, int *exitCode)
{
    const DeviceTarget device = co_await openDevice(args);
    if (!device.ok()) {
        *exitCode = device.exitCode;
        co_return std::nullopt;
    }
    Session session;
    session.channel = device.channel;
    session.settings = std::make_unique<SettingsModel>(*device.model, device.port);
    session.prompts = std::make_unique<CliPrompts>(args.isSet(QStringLiteral("yes")), presetName);
    session.settings->setPrompts(session.prompts.get());
    co_return std::move(session);
}

// Reads the channel, as the screen does before anything is changed; the layout it reports
// decides how key labels become codes.
QCoro::Task<bool> readChannel(Session &session, const QString &command)
{
    const bool read = co_await session.settings->changeChannel(session.channel);
    if (read)
        co_return true;
    deviceFailed(command, session.settings->message(), session.settings->portName());
    co_return false;
}

QString oneLineOf(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Why the file `name` could not be written into `folder`, as far as the folder tells; empty when
// it tells nothing.
QString folderProblem(const QString &folder, const QString &name)
{
    const QFileInfo target(QDir(folder).filePath(name));
    if (target.exists() && !target.isFile())
        return QStringLiteral("%1 is in the way and is not a file").arg(printable(target.filePath()));
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("the folder %1 could not be made").arg(printable(folder));
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(printable(folder));
    if (!info.isWritable())
        return QStringLiteral("the folder %1 is not writable").arg(printable(folder));
    return QString(); // nothing more than the write's own cause
}

int failWith(const SettingsModel &settings, const QString &command)
{
    if (settings.deviceChanged())
        return otherDevice(command, settings.portName(), settings.otherModel(), settings.modelId());
    // One line: a cut-off operation's message also says how far it got.
    return deviceFailed(command, oneLineOf(settings.message()), settings.portName());
}

// The device answered, and the read back shows what it did not take: the message line names it,
// on one line, with no link cause.
int notTakenFailure(const SettingsModel &settings, const QString &command)
{
    if (settings.deviceChanged())
        return failWith(settings, command);
    printError(QStringLiteral("qvtool %1: %2").arg(command, QString(settings.message()).replace(QLatin1Char('\n'), QLatin1Char(' '))));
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

QCoro::Task<int> runSetKey(CliArgs args)
{
    const QString slot = args.value(QStringLiteral("slot"));
    if (slot.isEmpty() || args.positional.size() != 1) {
        printError(QStringLiteral("qvtool set-key: give --slot NAME and one TEXT (\"\" clears the key)"));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(args, NoPreset, &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    const QString text = args.positional.first();
    if (settings.model().slotIndex(slot) < 0) {
        printError(QStringLiteral("qvtool set-key: %1 has no button \"%2\" (buttons: %3)")
                       .arg(settings.model().name, printable(slot), settings.model().functions.join(QStringLiteral(", "))));
        co_return ExitUsage;
    }
    const bool read = co_await readChannel(*session, args.command);
    if (!read)
        co_return ExitDeviceFailed;
    // Refused as the screen would refuse it, before anything is written.
    if (const QString refusal = settings.assignmentRefusal(slot, text); !refusal.isEmpty()) {
        printError(QStringLiteral("qvtool set-key: %1").arg(refusal));
        co_return ExitUsage;
    }
    const KeyAssignment key{slot, text};
    const bool written = co_await settings.updateKey(key, true);
    if (!written)
        co_return failWith(settings, args.command);
    if (args.isSet(QStringLiteral("verify"))) {
        QMap<QString, QString> meant;
        meant.insert(slot, text);
        const QStringList noParams;
        const bool took = co_await verified(settings, args.command, meant, noParams);
        if (!took)
            co_return ExitDeviceFailed;
    }
    printOut(settings.keyTexts().value(slot));
    co_return ExitOk;
}

QCoro::Task<int> runClearKeys(CliArgs args)
{
    if (!args.positional.isEmpty()) {
        printError(QStringLiteral("qvtool clear-keys: unexpected argument \"%1\"").arg(printable(args.positional.first())));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(args, NoPreset, &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    const bool read = co_await readChannel(*session, args.command);
    if (!read)
        co_return ExitDeviceFailed;
    const bool confirmed = co_await settings.allKeyClear();
    if (!confirmed) {
        printError(QStringLiteral("qvtool clear-keys: not confirmed, nothing written"));
        co_return ExitUsage;
    }
    int cleared = 0;
    for (const QString &slot : settings.model().functions) {
        if (settings.keyTexts().value(slot) == KeyAssignment{slot, {}}.text())
            ++cleared;
    }
    // The keys were read back: any that kept an assignment is named by the message line.
    if (!settings.notTaken().isEmpty())
        co_return notTakenFailure(settings, args.command);
    // A calm message is the opening read's, still up after a quick clear.
    if (cleared != settings.model().slotCount() || settings.messageLine()->isFailure())
        co_return failWith(settings, args.command);
    printOut(QStringLiteral("cleared %1 keys on channel %2").arg(cleared).arg(session->channel));
    co_return ExitOk;
}


QCoro::Task<int> runSet(CliArgs args)
{
    if (args.positional.size() != 2) {
        printError(QStringLiteral("qvtool set: give one KEY and one ENTRY"));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(args, NoPreset, &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    const ModelDescription &model = settings.model();
    const QString key = args.positional.at(0);
    const QString entry = args.positional.at(1);
    const QString command = args.command;
    const ParamDescription *param = model.parameter(key);
    if (!param || param->selectsChannel || !param->onScreen) {
        printError(QStringLiteral("qvtool set: %1 has no setting \"%2\" (settings: %3)")
                       .arg(model.name, printable(key), model.editableParams().join(QStringLiteral(", "))));
        co_return ExitUsage;
    }

    // Everything the screen could not send is refused here, before the device is touched.
    const int channelIndex = model.channelIndex(session->channel);
    if (!param->shownOn(channelIndex)) {
        printError(QStringLiteral("qvtool set: %1 is a setting of channel %2").arg(key, model.channels.value(param->channel)));
        co_return ExitUsage;
    }
    if (const QString refusal = SettingsModel::fieldRefusal(*param, entry); !refusal.isEmpty()) {
        printError(QStringLiteral("qvtool set: %1").arg(refusal));
        co_return ExitUsage;
    }
    if (!param->encode(entry)) {
        if (param->kind == ParamKind::Choice)
            printError(QStringLiteral("qvtool set: \"%1\" is not an entry of %2 (entries: %3)").arg(printable(entry), key, param->expectedValues()));
        else
            printError(QStringLiteral("qvtool set: %1 takes %2").arg(key, param->expectedValues()));
        co_return ExitUsage;
    }

    const bool read = co_await readChannel(*session, command);
    if (!read)
        co_return ExitDeviceFailed;
    const QString writeError = SettingsTexts::text(QStringLiteral("main2.writeError"));
    const bool written = co_await settings.change(key, entry);
    // The read that followed the write showed the old value kept.
    if (!written && !settings.notTaken().isEmpty())
        co_return notTakenFailure(settings, command);
    // A value carried by the latest-value writer reports a failed write only in the message line.
    if (!written || settings.message() == writeError)
        co_return failWith(settings, command);
    if (args.isSet(QStringLiteral("verify"))) {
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

QCoro::Task<int> runPresetList(CliArgs args)
{
    const QString modelId = args.value(QStringLiteral("model"));
    if (modelId.isEmpty() || !args.positional.isEmpty()) {
        printError(QStringLiteral("qvtool preset list: give --model ID"));
        co_return ExitUsage;
    }
    const ModelDescription *model = modelFromOption(args.command, modelId);
    if (!model)
        co_return ExitUsage;
    SettingsModel settings(*model, QString());
    co_await settings.loadFiles();
    if (args.isSet(QStringLiteral("json"))) {
        QJsonObject report;
        report.insert(QStringLiteral("model"), model->id);
        report.insert(QStringLiteral("presets"), QJsonArray::fromStringList(settings.presetNames()));
        printJson(report);
        co_return ExitOk;
    }
    for (const QString &name : settings.presetNames())
        printOut(printable(name));
    co_return ExitOk;
}

QCoro::Task<int> runPresetDelete(CliArgs args)
{
    const QString modelId = args.value(QStringLiteral("model"));
    if (modelId.isEmpty() || args.positional.size() != 1) {
        printError(QStringLiteral("qvtool preset delete: give --model ID and one NAME"));
        co_return ExitUsage;
    }
    const ModelDescription *model = modelFromOption(args.command, modelId);
    if (!model)
        co_return ExitUsage;
    const QString name = args.positional.first();
    CliPrompts prompts(args.isSet(QStringLiteral("yes")), QString());
    SettingsModel settings(*model, QString());
    settings.setPrompts(&prompts);
    co_await settings.loadFiles();
    settings.setSelectedIndex(int(settings.presetNames().indexOf(name)));
    if (settings.selectedIndex() < 0) {
        printError(QStringLiteral("qvtool preset delete: no preset \"%1\" for %2").arg(printable(name), model->id));
        co_return ExitUsage;
    }
    const bool deleted = co_await settings.deletePresetFile();
    if (!deleted) {
        if (settings.message().isEmpty()) {
            printError(QStringLiteral("qvtool preset delete: not confirmed, nothing deleted"));
            co_return ExitUsage;
        }
        printError(QStringLiteral("qvtool preset delete: ") + settings.message());
        co_return ExitDeviceFailed;
    }
    printOut(settings.message());
    co_return ExitOk;
}

// preset save-as and preset load: both read the channel first, as the screen does.
QCoro::Task<int> runPresetOnDevice(CliArgs args)
{
    const QString command = args.command;
    const bool load = command == QLatin1String("preset load");
    if (args.positional.size() != 1) {
        printError(QStringLiteral("qvtool %1: give --port P and one NAME").arg(command));
        co_return ExitUsage;
    }
    const QString name = args.positional.first();
    if (!PresetStore::isSafeName(name)) {
        printError(QStringLiteral("qvtool %1: %2").arg(command, SettingsTexts::text(QStringLiteral("main2.presetNameInvalid"))));
        co_return ExitUsage;
    }
    int exitCode = ExitOk;
    std::optional<Session> session = co_await openSession(args, name, &exitCode);
    if (!session)
        co_return exitCode;
    SettingsModel &settings = *session->settings;
    co_await settings.loadFiles();

    if (load) {
        settings.setSelectedIndex(int(settings.presetNames().indexOf(name)));
        if (settings.selectedIndex() < 0) {
            printError(QStringLiteral("qvtool preset load: no preset \"%1\" for %2").arg(name, settings.modelId()));
            co_return ExitUsage;
        }
        // A preset of another model, or no preset file at all, is refused before the device is
        // touched.
        QString content;
        try {
            content = readFileText(PresetStore(settings.presetFolder()).pathOf(name));
        } catch (const FileReadError &error) {
            printError(QStringLiteral("qvtool preset load: %1").arg(printable(QString::fromLocal8Bit(error.what()))));
            co_return ExitUsage;
        }
        if (!PresetFile::parse(content).isFor(settings.modelId())) {
            printError(SettingsTexts::foreignPreset(settings.model().family == AddressFamily::FourDigit));
            co_return ExitUsage;
        }
    }
    const bool read = co_await readChannel(*session, command);
    if (!read)
        co_return ExitDeviceFailed;
    bool done = false;
    if (load)
        done = co_await settings.readPresetFile();
    else
        done = co_await settings.saveAsPresetFile();
    // Keys skipped or not taken while the link held.
    if (!done && load && !settings.notTaken().isEmpty() && lastPortError(settings.portName()).ok())
        co_return notTakenFailure(settings, command);
    // The file could not be written: its cause and what the folder tells, never the device's.
    if (!done && !load && settings.presetFileFailed()) {
        const QString problem = folderProblem(settings.presetFolder(), name);
        printError(QStringLiteral("qvtool %1: %2").arg(command, oneLineOf(settings.message()))
                   + (problem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(problem)));
        co_return ExitDeviceFailed;
    }
    if (!done && session->prompts->refused()) {
        printError(QStringLiteral("qvtool %1: not confirmed, nothing written").arg(command));
        co_return ExitUsage;
    }
    if (!done)
        co_return failWith(settings, command);
    printOut(settings.message());
    co_return ExitOk;
}

} // namespace

void registerSettingsCommands(CommandTable &table)
{
    const QStringList device{QStringLiteral("port="), QStringLiteral("model="), QStringLiteral("channel=")};
    table.append({QStringLiteral("set-key"), QStringLiteral("set-key --port P [--model ID] --channel C --slot NAME [--verify] TEXT"),
                  device + QStringList{QStringLiteral("slot="), QStringLiteral("verify")}, runSetKey});
    table.append({QStringLiteral("clear-keys"), QStringLiteral("clear-keys --port P [--model ID] --channel C [--yes]"),
                  device + QStringList{QStringLiteral("yes")}, runClearKeys});
    table.append({QStringLiteral("set"), QStringLiteral("set --port P [--model ID] --channel C [--verify] KEY ENTRY"),
                  device + QStringList{QStringLiteral("verify")}, runSet});
    table.append({QStringLiteral("preset list"), QStringLiteral("preset list --model ID [--json]"),
                  {QStringLiteral("model="), QStringLiteral("json")}, runPresetList});
    table.append({QStringLiteral("preset save-as"), QStringLiteral("preset save-as --port P [--model ID] --channel C [--yes] NAME"),
                  device + QStringList{QStringLiteral("yes")}, runPresetOnDevice});
    table.append({QStringLiteral("preset load"), QStringLiteral("preset load --port P [--model ID] --channel C NAME"), device,
                  runPresetOnDevice});
    table.append({QStringLiteral("preset delete"), QStringLiteral("preset delete --model ID NAME [--yes]"),
                  {QStringLiteral("model="), QStringLiteral("yes")}, runPresetDelete});
}

} // namespace qv::cli
