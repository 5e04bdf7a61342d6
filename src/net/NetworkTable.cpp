/*
 * Hands out one constant table of the network functions, shared by all callers.
 */
#include "NetworkTable.h"

#include "FileTransfer.h"
#include "HttpFetch.h"

namespace qv::net {

const NetworkFunctions *table()
{
    static const NetworkFunctions functions{&fetchBody, &transferToFile};
    return &functions;
}

} // namespace qv::net
