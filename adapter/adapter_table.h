#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "adapter/pin_map.h"

namespace vestra {

// How the computer reaches the board's pins. A Linux GPIO chip would be one
// more kind with the same pin map.
enum class InterfaceKind { ParallelPort, FtdiBitBang };

inline constexpr const char* kParallelAdapterName = "parallel";
inline constexpr const char* kFt232rAdapterName = "ft232r";
inline constexpr const char* kFt232rDirectAdapterName = "ft232r-direct";

// An adapter: the interface it plugs into and what its pins do.
struct AdapterDescription {
  std::string name;
  InterfaceKind kind = InterfaceKind::ParallelPort;
  PinMap pins = kClassicPins;
  // "built-in", or the file and line the adapter was described at.
  std::string origin;
};

// parallel: the classic board on the parallel port.
// ft232r: the same board on an FT232R: DBUS0-3 (TXD, RXD, RTS#, CTS#) to the
//   board's D0-D3 inputs and its status output to DBUS6 (DCD#), every line with
//   the sense it has on the parallel port.
// ft232r-direct: a board without the inverting drivers on the same pins.
const std::vector<AdapterDescription>& BuiltInAdapters();

// The adapter of that name, nullptr when there is none.
const AdapterDescription* FindAdapter(const std::vector<AdapterDescription>& adapters,
                                      std::string_view name);

// "parallel" or "ftdi", as adapters.ini spells it.
const char* InterfaceKindName(InterfaceKind kind);
// The map as adapters.ini writes it: "data-out=~0 clock=~1 ...".
std::string PinMapText(const PinMap& pins);

}  // namespace vestra
