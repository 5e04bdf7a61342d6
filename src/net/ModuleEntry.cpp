// The module the app loads at its first transfer (NetworkAccess.h).
#include "NetworkTable.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const qv::NetworkFunctions *qvNetworkFunctions()
{
    return qv::net::table();
}
