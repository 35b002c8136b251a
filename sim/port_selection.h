#pragma once

#include <memory>
#include <string>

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
// - "sim": a simulated adapter with a blank chip of `model` that keeps its
//   memory for as long as this object lives (the whole process);
// - "sim:FILE": the same adapter with the chip kept in FILE between runs. FILE
//   is read here (a chip of `model` when it does not exist yet; the model the
//   file names otherwise) and written after every job; a save that fails goes
//   to `reportSaveFailure`.
// Every port a job claims from it is registered with `guard` for as long as
// the claim lasts.
// Throws FailureMessage when the chip file cannot be read or is damaged.
class PortSelection {
 public:
  PortSelection(const std::string& name, Clock& clock, PicModel model,
                FailureReport reportSaveFailure, ProcessEndGuard& guard);

  PortConnector& Connector() { return *connector_; }
  // The simulated adapter, nullptr on a real port.
  SimulatedAdapter* Simulator() { return simulator_.get(); }

 private:
  std::unique_ptr<SimulatedAdapter> simulator_;
  std::unique_ptr<PortConnector> connector_;
};

}  // namespace vestra
