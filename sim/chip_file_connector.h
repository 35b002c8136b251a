#pragma once

#include <functional>
#include <memory>
#include <string>

#include "device/port_connector.h"
#include "sim/pic_model.h"
#include "sim/simulated_adapter.h"

namespace vestra {

// Told a failure the front end must show; it must not throw.
using FailureReport = std::function<void(const std::string& message)>;

// Hands the simulated adapter to each job, as BorrowedPortConnector does, and
// saves the chip's memories to `path` when the job lets go of the port: after
// every job, on every way out of it. The port is released in a destructor,
// which cannot throw, so a save that fails goes to `reportSaveFailure`.
class ChipFileConnector final : public PortConnector {
 public:
  ChipFileConnector(SimulatedAdapter& adapter, PicModel model, std::string path,
                    FailureReport reportSaveFailure);
  std::unique_ptr<Port> Connect() override;

 private:
  // Throws FailureMessage when the file cannot be written.
  void Save();

  SimulatedAdapter& adapter_;
  PicModel model_;
  std::string path_;
  FailureReport reportSaveFailure_;
};

}  // namespace vestra
