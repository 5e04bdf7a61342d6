#pragma once

// The tests' stand-in for the maker's web server is the one qv-vendor-sim serves.
#include "VendorServer.h"

namespace qv::test {

using LocalVendorServer = qv::sim::VendorServer;

} // namespace qv::test
