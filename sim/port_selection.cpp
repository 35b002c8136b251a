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

namespace {

// Hands each job the adapter with the chip that is in the socket when the job
// starts, registered so that the process's end takes that adapter's lines idle.
class SocketConnector final : public PortConnector {
 public:
  SocketConnector(SimulatedAdapter* const& current, ProcessEndGuard& guard)
      : current_(current), guard_(guard) {}
  std::unique_ptr<Port> Connect() override {
    return GuardedPortConnector(std::make_unique<BorrowedPortConnector>(*current_), *current_,
                                guard_)
        .Connect();
  }

 private:
  SimulatedAdapter* const& current_;
  ProcessEndGuard& guard_;
};

}  // namespace

bool IsSimulatedPort(const std::string& name) {
  return name == kSimulatedPortName || name.starts_with(kSimulatedChipFilePrefix);
}

PortSelection::PortSelection(const std::string& name, Clock& clock, PicModel model,
                             FailureReport reportSaveFailure, ProcessEndGuard& guard,
                             const PinMap& pins)
    : clock_(clock) {
  if (name == kSimulatedPortName) {
    followsChosenChip_ = true;
    FitChip(model);
    connector_ = std::make_unique<SocketConnector>(simulator_, guard);
  } else if (name.starts_with(kSimulatedChipFilePrefix)) {
    const std::string path = name.substr(std::string_view(kSimulatedChipFilePrefix).size());
    if (path.empty()) {
      throw FailureMessage(
          "The simulated chip needs a file name after sim: (--port=sim:chip.txt).");
    }
    const SavedChip saved = LoadChipFile(path, model);
    SimulatedAdapterOptions options;
    options.chip = saved.Options();
    auto& chip = chips_[saved.model];
    chip = std::make_unique<SimulatedAdapter>(clock, options);
    simulator_ = chip.get();
    connector_ = std::make_unique<GuardedPortConnector>(
        std::make_unique<ChipFileConnector>(*simulator_, saved.model, path,
                                            std::move(reportSaveFailure)),
        *simulator_, guard);
  } else if (IsFtdiPort(name)) {
    const std::string serial =
        name == kFtdiPortName ? "" : name.substr(std::string_view(kFtdiPortPrefix).size());
    connector_ = std::make_unique<FtdiPortConnector>(MakeLibFtdiDevice, serial, pins, guard);
  } else if (pins != kClassicPins) {
    // The guard's idle write goes to the port past the map, so it must be
    // this board's idle register, not the classic one's.
    connector_ = std::make_unique<MappedPortConnector>(
        std::make_unique<PpdevPortConnector>(name, guard, MappedDataRegister(pins, kLinesIdle)),
        pins);
  } else {
    connector_ = std::make_unique<PpdevPortConnector>(name, guard);
  }
}

void PortSelection::FitChip(PicModel model) {
  if (!followsChosenChip_) {
    return;
  }
  auto& chip = chips_[model];
  if (!chip) {
    SimulatedAdapterOptions options;
    options.chip = PicOptions::FactoryNew(model);
    chip = std::make_unique<SimulatedAdapter>(clock_, options);
  }
  simulator_ = chip.get();
}

}  // namespace vestra
