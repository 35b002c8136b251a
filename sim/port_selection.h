#pragma once

#include <map>
#include <memory>
#include <string>

#include "adapter/pin_map.h"
#include "device/clock.h"
#include "device/port_connector.h"
#include "device/process_end_guard.h"
#include "sim/chip_file_connector.h"
#include "sim/simulated_adapter.h"

namespace vestra {

inline constexpr const char* kSimulatedPortName = "sim";
inline constexpr const char* kSimulatedChipFilePrefix = "sim:";

// "sim" or "sim:FILE".
bool IsSimulatedPort(const std::string& name);

// The port a front end was started with:
// - a ppdev device path;
// - "sim": a simulated adapter with a new chip of `model` that keeps its
//   memory for as long as this object lives (the whole process). FitChip
//   puts another model in the socket;
// - "sim:FILE": the same adapter with the chip kept in FILE between runs. FILE
//   is read here (a chip of `model` when it does not exist yet; the model the
//   file names otherwise) and written after every job; a save that fails goes
//   to `reportSaveFailure`.
// Every port a job claims from it is registered with `guard` for as long as
// the claim lasts.
// - "ftdi" or "ftdi:SERIAL": an FTDI chip in bit-bang mode on the USB bus, the
//   only one connected or the one with that serial number, looked for at
//   each job.
// `pins` is the adapter's map on a real port; the simulated port is the
// classic board.
// Throws FailureMessage when the chip file cannot be read or is damaged.
class PortSelection {
 public:
  PortSelection(const std::string& name, Clock& clock, PicModel model,
                FailureReport reportSaveFailure, ProcessEndGuard& guard,
                const PinMap& pins = kClassicPins);
  // The connector keeps a reference to the socket.
  PortSelection(const PortSelection&) = delete;
  PortSelection& operator=(const PortSelection&) = delete;

  PortConnector& Connector() { return *connector_; }
  // The simulated adapter with the chip in the socket now, nullptr on a real port.
  SimulatedAdapter* Simulator() { return simulator_; }

  // With "sim", the socket holds a chip of `model` from the next job on: each
  // model is its own chip, new from the factory when first chosen and kept with what it
  // holds while another one is in the socket. A chip file names its chip, and
  // a real port has the one the person put in: both stay as they are.
  void FitChip(PicModel model);

 private:
  Clock& clock_;
  bool followsChosenChip_ = false;
  // Every chip that has been in the socket, the current one among them.
  std::map<PicModel, std::unique_ptr<SimulatedAdapter>> chips_;
  SimulatedAdapter* simulator_ = nullptr;
  std::unique_ptr<PortConnector> connector_;
};

}  // namespace vestra
