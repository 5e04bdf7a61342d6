#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Settings fixed at build time, with the environment seams used by tests and demos.
namespace BuildSettings {

// QV_VENDOR_BASE_URL when set, else the build's vendor base URL; never ends with "/".
QString vendorBaseUrl();
QString youtubeUrl();
QString twitterUrl();

// QV_DOCUMENTS_DIR when set, else the platform's documents folder.
QString documentsDir();

// QV_EXTRA_PORTS: colon-separated port names added to the enumeration as candidates (the home
// screen and the port watcher count each only while its path exists).
QStringList extraPorts();

} // namespace BuildSettings
} // namespace qv
