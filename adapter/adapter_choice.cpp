#include "adapter/adapter_choice.h"

#include "adapter/ftdi_port_connector.h"
#include "base/failure_message.h"

namespace vestra {

namespace {
constexpr const char* kUnknownAdapter = "Unknown adapter.";
constexpr const char* kAdapterMisfit = "The adapter does not fit the port.";
constexpr const char* kSimulatedPrefix = "sim";
}  // namespace

namespace {
bool IsSimulated(const std::string& port) {
  return port == kSimulatedPrefix || port.starts_with("sim:");
}
}  // namespace

bool AdapterFitsPort(const std::string& port, const AdapterDescription& adapter) {
  if (IsSimulated(port)) {
    return adapter.pins == kClassicPins;
  }
  return IsFtdiPort(port) == (adapter.kind == InterfaceKind::FtdiBitBang);
}

const AdapterDescription& ChooseAdapter(const std::string& port, const std::string& name,
                                        const std::vector<AdapterDescription>& adapters) {
  const bool ftdi = IsFtdiPort(port);
  const bool simulated = IsSimulated(port);
  const std::string wanted =
      !name.empty() ? name : (ftdi ? kFt232rAdapterName : kParallelAdapterName);
  const AdapterDescription* adapter = FindAdapter(adapters, wanted);
  if (adapter == nullptr) {
    throw FailureMessage(kUnknownAdapter,
                         "'" + wanted +
                             "' is neither built in nor described in adapters.ini; "
                             "'vestra-cli adapters' lists them.");
  }
  if (simulated && adapter->pins != kClassicPins) {
    throw FailureMessage(kAdapterMisfit,
                         "the simulated port is the classic board; '" + wanted +
                             "' is wired otherwise. Its map is tried on the emulated chip by the "
                             "test suite.");
  }
  if (!simulated && ftdi != (adapter->kind == InterfaceKind::FtdiBitBang)) {
    throw FailureMessage(kAdapterMisfit, "'" + wanted + "' is an adapter for " +
                                             (ftdi ? "a parallel port" : "an FTDI chip") +
                                             ", and " + port + " is " +
                                             (ftdi ? "an FTDI chip" : "a parallel port") + ".");
  }
  return *adapter;
}

}  // namespace vestra
