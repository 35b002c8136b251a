#include "sim/port_selection.h"

#include <string_view>
#include <utility>

#include "adapter/ftdi_port_connector.h"
#include "adapter/libftdi_device.h"
#include "adapter/mapped_port.h"
#include "base/failure_message.h"
#include "device/ppdev_port.h"
#include "sim/chip_file.h"

namespace vestra {

bool IsSimulatedPort(const std::string& name) {
  return name == kSimulatedPortName || name.starts_with(kSimulatedChipFilePrefix);
}

PortSelection::PortSelection(const std::string& name, Clock& clock, PicModel model,
                             FailureReport reportSaveFailure, const PinMap& pins) {
  if (name == kSimulatedPortName) {
    SimulatedAdapterOptions options;
    options.chip.model = model;
    simulator_ = std::make_unique<SimulatedAdapter>(clock, options);
    connector_ = std::make_unique<BorrowedPortConnector>(*simulator_);
  } else if (name.starts_with(kSimulatedChipFilePrefix)) {
    const std::string path = name.substr(std::string_view(kSimulatedChipFilePrefix).size());
    if (path.empty()) {
      throw FailureMessage(
          "The simulated chip needs a file name after sim: (--port=sim:chip.txt).");
    }
    const SavedChip saved = LoadChipFile(path, model);
    SimulatedAdapterOptions options;
    options.chip.model = saved.model;
    options.chip.program = saved.memories.program;
    options.chip.idLocations = saved.memories.idLocations;
    options.chip.configWord = saved.memories.configWord;
    options.chip.dataMemory = saved.memories.dataMemory;
    simulator_ = std::make_unique<SimulatedAdapter>(clock, options);
    connector_ = std::make_unique<ChipFileConnector>(*simulator_, saved.model, path,
                                                     std::move(reportSaveFailure));
  } else if (IsFtdiPort(name)) {
    const std::string serial =
        name == kFtdiPortName ? "" : name.substr(std::string_view(kFtdiPortPrefix).size());
    connector_ = std::make_unique<FtdiPortConnector>(MakeLibFtdiDevice, serial, pins);
  } else if (pins != kClassicPins) {
    connector_ =
        std::make_unique<MappedPortConnector>(std::make_unique<PpdevPortConnector>(name), pins);
  } else {
    connector_ = std::make_unique<PpdevPortConnector>(name);
  }
}

}  // namespace vestra
