#pragma once

#include <memory>
#include <string>

#include "adapter/pin_map.h"
#include "device/clock.h"
#include "device/port_connector.h"
#include "sim/chip_file_connector.h"
#include "sim/simulated_adapter.h"

namespace vestra {

inline constexpr const char* kSimulatedPortName = "sim";
inline constexpr const char* kSimulatedChipFilePrefix = "sim:";

// "sim" or "sim:FILE".
bool IsSimulatedPort(const std::string& name);

// The port a front end was started with:
// - a ppdev device path;
// - "sim": a simulated adapter with a blank chip of `model` that keeps its
//   memory for as long as this object lives (the whole process);
// - "sim:FILE": the same adapter with the chip kept in FILE between runs. FILE
//   is read here (a chip of `model` when it does not exist yet; the model the
//   file names otherwise) and written after every job; a save that fails goes
//   to `reportSaveFailure`.
// - "ftdi" or "ftdi:SERIAL": an FTDI chip in bit-bang mode on the USB bus, the
//   only one connected or the one with that serial number, looked for at
//   each job.
// `pins` is the adapter's map on a real port; the simulated port is the
// classic board.
// Throws FailureMessage when the chip file cannot be read or is damaged.
class PortSelection {
 public:
  PortSelection(const std::string& name, Clock& clock, PicModel model,
                FailureReport reportSaveFailure, const PinMap& pins = kClassicPins);

  PortConnector& Connector() { return *connector_; }
  // The simulated adapter, nullptr on a real port.
  SimulatedAdapter* Simulator() { return simulator_.get(); }

 private:
  std::unique_ptr<SimulatedAdapter> simulator_;
  std::unique_ptr<PortConnector> connector_;
};

}  // namespace vestra
