#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Other names people type for a key, in English and in Japanese, by the key's identity: its
// US QWERTY label, or for the keys only JIS keyboards have, its JIS label ("変換").
//   keyAliases("PageDown")  {"page down", "pgdn", "pg dn", "next", "ページダウン", ...}
//   keyAliases("a")         {}
QStringList keyAliases(const QString &identity);

} // namespace qv
