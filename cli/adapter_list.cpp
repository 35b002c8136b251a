#include "cli/adapter_list.h"

#include <algorithm>

#include "adapter/ftdi_port_connector.h"

namespace vestra {

std::string AdapterListText(const std::vector<AdapterDescription>& adapters,
                            const std::string& adaptersFile, FtdiDevice& device) {
  std::size_t width = 0;
  for (const AdapterDescription& adapter : adapters) {
    width = std::max(width, adapter.name.size());
  }
  std::string text = "Adapters (--adapter NAME; yours in " + adaptersFile + "):\n";
  for (const AdapterDescription& adapter : adapters) {
    text += "  " + adapter.name + std::string(width + 2 - adapter.name.size(), ' ') +
            InterfaceKindName(adapter.kind) +
            (adapter.kind == InterfaceKind::FtdiBitBang ? "      " : "  ") +
            PinMapText(adapter.pins) + "  (" + adapter.origin + ")\n";
  }
  text += "FTDI devices (--port ftdi or ftdi:SERIAL):\n";
  text += FtdiDevicesText(device);
  return text;
}

}  // namespace vestra
