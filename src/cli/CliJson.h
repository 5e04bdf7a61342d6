#pragma once

// JSON for scripts. A command given --json prints its report as one JSON document on one line of
// standard output; a command that goes on reporting (a stream) prints one document per line. Every
// document has "version", the version of its format: it grows when a field changes its meaning or
// goes away, not when a field is added. Problems stay one line on standard error, with the exit
// status, as without --json.
//
//     QJsonObject report;
//     report.insert(QStringLiteral("model"), QStringLiteral("qv-kiro"));
//     printJson(report);        // {"model":"qv-kiro","version":1}

#include <QJsonObject>

namespace qv::cli {

inline constexpr int JsonFormatVersion = 1;

// Prints `document` with "version" added as one line on standard output.
void printJson(QJsonObject document);

} // namespace qv::cli
