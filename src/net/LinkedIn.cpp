// Linked into a program (qvtool, the tests): its transfers are there from the start.
#include "NetworkTable.h"

namespace {

[[maybe_unused]] const bool g_installed = (qv::installNetworkFunctions(qv::net::table()), true);

} // namespace
