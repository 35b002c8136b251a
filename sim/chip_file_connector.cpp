#include "sim/chip_file_connector.h"

#include <utility>

#include "base/failure_message.h"
#include "sim/chip_file.h"

namespace vestra {

namespace {

class SavingPort final : public Port {
 public:
  SavingPort(Port& port, std::function<void()> save) : port_(port), save_(std::move(save)) {}
  ~SavingPort() override { save_(); }
  SavingPort(const SavingPort&) = delete;
  SavingPort& operator=(const SavingPort&) = delete;

  void PortOut(std::uint16_t address, std::uint8_t value) override {
    port_.PortOut(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override { return port_.PortIn(address); }

 private:
  Port& port_;
  std::function<void()> save_;
};

}  // namespace

ChipFileConnector::ChipFileConnector(SimulatedAdapter& adapter, PicModel model, std::string path,
                                     FailureReport reportSaveFailure)
    : adapter_(adapter),
      model_(model),
      path_(std::move(path)),
      reportSaveFailure_(std::move(reportSaveFailure)) {}

std::unique_ptr<Port> ChipFileConnector::Connect() {
  return std::make_unique<SavingPort>(adapter_, [this] {
    try {
      Save();
    } catch (const FailureMessage& failure) {
      reportSaveFailure_(failure.Text());
    }
  });
}

void ChipFileConnector::Save() {
  SaveChipFile(path_, {model_, adapter_.Chip()->Memories()});
}

}  // namespace vestra
