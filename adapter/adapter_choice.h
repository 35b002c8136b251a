#pragma once

#include <string>
#include <vector>

#include "adapter/adapter_table.h"

namespace vestra {

// The adapter for a port: the one named, or by default `ft232r` on an FTDI
// port and `parallel` on a parallel port. Throws FailureMessage when the name
// is unknown or the adapter is for the other kind of interface. The simulated
// port is the classic board and takes no other.
// Whether `adapter` can be wired to `port`: an FTDI adapter to an FTDI port, a
// parallel one to a parallel port, and only the classic board to the
// simulated port.
bool AdapterFitsPort(const std::string& port, const AdapterDescription& adapter);

const AdapterDescription& ChooseAdapter(const std::string& port, const std::string& name,
                                        const std::vector<AdapterDescription>& adapters);

}  // namespace vestra
