// qvtool keys: the key catalogue's search, the same one the key selection screen's field asks.
#include "CliCommand.h"
#include "CliJson.h"

#include "catalog/ModelCatalog.h"
#include "keys/KeyCatalog.h"
#include "keys/KeySearch.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qv::cli {

namespace {

// Searches the key catalogue for a text and prints the matches as label and code, either
// tab-separated or as a JSON list. The options are checked first, since layout and code space
// decide what the search is run against. No device is opened: the model comes from --model alone.
const QString SearchSynopsis = QStringLiteral("keys search TEXT [--layout N] [--model ID] [--json]");

QCoro::Task<int> runKeysSearch(CliArgs args)
{
    if (args.positional.isEmpty()) {
        printError(QStringLiteral("usage: qvtool ") + SearchSynopsis);
        co_return ExitUsage;
    }
    // Unquoted words are joined with single spaces, so left shift and "left shift" search for the
    // same text.
    const QString text = args.positional.join(u' ');

    int layout = 0;
    if (args.isSet(QStringLiteral("layout"))) {
        bool ok = false;
        layout = args.value(QStringLiteral("layout")).toInt(&ok);
        // The flag is tested first: text that is no number leaves layout at 0, which by itself
        // would pass for qwerty.
        if (!ok || !KeyCatalog::isValidLayout(layout)) {
            printError(QStringLiteral("qvtool keys search: --layout takes 0 (qwerty), 1 (qwerty-jis), 2 (azerty) or 3 (qwertz)"));
            co_return ExitUsage;
        }
    }
    // The model decides the code space: Ravo's codes differ from the others'.
    int codeSpace = 0;
    if (args.isSet(QStringLiteral("model"))) {
        const ModelDescription *model = ModelCatalog::find(args.value(QStringLiteral("model")));
        if (!model) {
            printError(QStringLiteral("qvtool keys search: unknown model %1 (models: %2)")
                           .arg(printable(args.value(QStringLiteral("model"))),
                                ModelCatalog::modelIds().join(QStringLiteral(", "))));
            co_return ExitUsage;
        }
        // Without --model the code space stays 0.
        codeSpace = int(model->codeSpace);
    }

    const QList<KeySearch::Match> matches = KeySearch::search(text, layout, codeSpace);
    if (args.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const KeySearch::Match &match : matches) {
            QJsonObject object;
            object.insert(QStringLiteral("label"), match.label);
            object.insert(QStringLiteral("code"), match.code);
            list.append(object);
        }
        printJson(QJsonObject{{QStringLiteral("keys"), list}});
        co_return ExitOk;
    }
    // Finding nothing is not a failure: the note goes through printError, no key line is printed
    // and the exit code is still ExitOk. With --json the same case gives an empty "keys" list and
    // no note.
    if (matches.isEmpty())
        printError(QStringLiteral("qvtool keys search: no key matches \"%1\"").arg(printable(text)));
    for (const KeySearch::Match &match : matches)
        printOut(match.label + u'\t' + QString::number(match.code));
    co_return ExitOk;
}

} // namespace

void registerKeysCommands(CommandTable &table)
{
    // The command name holds two words, so "search" is part of the name and not the first word of
    // the text.
    table.append({QStringLiteral("keys search"), SearchSynopsis,
                  {QStringLiteral("layout="), QStringLiteral("model="), QStringLiteral("json")}, runKeysSearch});
}

} // namespace qv::cli
