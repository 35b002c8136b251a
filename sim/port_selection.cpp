#include "sim/port_selection.h"

#include "device/ppdev_port.h"

namespace vestra {

PortSelection::PortSelection(const std::string& name, Clock& clock, PicModel model) {
  if (name == kSimulatedPortName) {
    SimulatedAdapterOptions options;
    options.chip.model = model;
    simulator_ = std::make_unique<SimulatedAdapter>(clock, options);
    connector_ = std::make_unique<BorrowedPortConnector>(*simulator_);
  } else {
    connector_ = std::make_unique<PpdevPortConnector>(name);
  }
}

}  // namespace vestra
