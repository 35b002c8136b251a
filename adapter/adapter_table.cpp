#include "adapter/adapter_table.h"

namespace vestra {

namespace {
constexpr const char* kBuiltIn = "built-in";
// The direct board drives every line with its own level, on the ft232r's pins.
constexpr PinMap kDirectPins{{0, false}, {1, false}, {2, false}, {3, false}, {6, false}};
}  // namespace

const std::vector<AdapterDescription>& BuiltInAdapters() {
  // FT232R bit-bang DBUS bits 0-3 and 6 are the bits of the parallel data and
  // status registers the classic board uses, so the same map serves both.
  static const std::vector<AdapterDescription> adapters{
      {kParallelAdapterName, InterfaceKind::ParallelPort, kClassicPins, kBuiltIn},
      {kFt232rAdapterName, InterfaceKind::FtdiBitBang, kClassicPins, kBuiltIn},
      {kFt232rDirectAdapterName, InterfaceKind::FtdiBitBang, kDirectPins, kBuiltIn},
  };
  return adapters;
}

const AdapterDescription* FindAdapter(const std::vector<AdapterDescription>& adapters,
                                      std::string_view name) {
  for (const AdapterDescription& adapter : adapters) {
    if (adapter.name == name) {
      return &adapter;
    }
  }
  return nullptr;
}

const char* InterfaceKindName(InterfaceKind kind) {
  return kind == InterfaceKind::ParallelPort ? "parallel" : "ftdi";
}

std::string PinMapText(const PinMap& pins) {
  const auto line = [](const char* name, const PinLine& pin) {
    return std::string(name) + "=" + (pin.inverted ? "~" : "") + std::to_string(pin.bit);
  };
  return line("data-out", pins.dataOut) + " " + line("clock", pins.clock) + " " +
         line("supply", pins.supply) + " " + line("vpp", pins.vpp) + " " +
         line("data-in", pins.dataIn);
}

}  // namespace vestra
