#pragma once

#include "platform/NetworkAccess.h"

namespace qv::net {

// The transfers of this folder, as the core asks for them.
const NetworkFunctions *table();

} // namespace qv::net
