#pragma once

#include <QString>

#include <optional>

namespace qv {

// The tool update file on the vendor's server and what it says about this tool.
namespace ToolUpdateFile {

inline constexpr int kToolVersion = 3;      // this tool's own version ("ver. 3")
inline constexpr int kFirstKnownVersion = 1; // what the home screen assumes until it knows better

// Path below the vendor base URL.
QString path();

// The latest tool version: the second line from its fifth character to its end, a decimal
// number with white space allowed around it. Nothing when the text has fewer than two lines
// or no number there.
std::optional<int> latestVersion(const QString &text);

// Whether `latest` is above this tool's own version.
bool isNewer(int latest);

} // namespace ToolUpdateFile
} // namespace qv
