#pragma once

#include "platform/NetworkAccess.h"

namespace qv::net {

// fetchWebData's and fetchFirstLine's GET (WebAccess.h): the body or the first line of it,
// as bytes, or why there is none.
QCoro::Task<WebFetch> fetchBody(QString url, bool firstLine);

} // namespace qv::net
