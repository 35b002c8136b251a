#pragma once

#include <string>
#include <vector>

#include "adapter/adapter_table.h"
#include "adapter/ftdi_device.h"

namespace vestra {

// What `vestra-cli adapters` prints: each adapter with its interface, pins and
// origin, then the FTDI devices `device` finds on the bus.
std::string AdapterListText(const std::vector<AdapterDescription>& adapters,
                            const std::string& adaptersFile, FtdiDevice& device);

}  // namespace vestra
