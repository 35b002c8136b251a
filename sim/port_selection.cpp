#include "sim/port_selection.h"

#include "device/ppdev_port.h"

namespace vestra {

PortSelection::PortSelection(const std::string& name, Clock& clock) {
  if (name == kSimulatedPortName) {
    simulator_ = std::make_unique<SimulatedAdapter>(clock);
    connector_ = std::make_unique<BorrowedPortConnector>(*simulator_);
  } else {
    connector_ = std::make_unique<PpdevPortConnector>(name);
  }
}

}  // namespace vestra
