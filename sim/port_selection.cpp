#include "sim/port_selection.h"

#include <string_view>
#include <utility>

#include "base/failure_message.h"
#include "device/ppdev_port.h"
#include "sim/chip_file.h"

namespace vestra {

namespace {

// Hands each job the adapter with the chip that is in the socket when the job
// starts.
class SocketConnector final : public PortConnector {
 public:
  explicit SocketConnector(SimulatedAdapter* const& current) : current_(current) {}
  std::unique_ptr<Port> Connect() override { return BorrowedPortConnector(*current_).Connect(); }

 private:
  SimulatedAdapter* const& current_;
};

}  // namespace

bool IsSimulatedPort(const std::string& name) {
  return name == kSimulatedPortName || name.starts_with(kSimulatedChipFilePrefix);
}

PortSelection::PortSelection(const std::string& name, Clock& clock, PicModel model,
                             FailureReport reportSaveFailure)
    : clock_(clock) {
  if (name == kSimulatedPortName) {
    followsChosenChip_ = true;
    FitChip(model);
    connector_ = std::make_unique<SocketConnector>(simulator_);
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
    connector_ = std::make_unique<ChipFileConnector>(*simulator_, saved.model, path,
                                                     std::move(reportSaveFailure));
  } else {
    connector_ = std::make_unique<PpdevPortConnector>(name);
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
