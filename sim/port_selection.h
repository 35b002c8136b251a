#pragma once

#include <memory>
#include <string>

#include "device/clock.h"
#include "device/port_connector.h"
#include "sim/simulated_adapter.h"

namespace vestra {

inline constexpr const char* kSimulatedPortName = "sim";

// The port a front end was started with: a ppdev device path, or "sim" for a
// simulated adapter with a blank chip of the given model that keeps its
// memory for as long as this object lives (the whole process).
class PortSelection {
 public:
  PortSelection(const std::string& name, Clock& clock, PicModel model = PicModel::Pic16F84A);

  PortConnector& Connector() { return *connector_; }
  // The simulated adapter, nullptr on a real port.
  SimulatedAdapter* Simulator() { return simulator_.get(); }

 private:
  std::unique_ptr<SimulatedAdapter> simulator_;
  std::unique_ptr<PortConnector> connector_;
};

}  // namespace vestra
