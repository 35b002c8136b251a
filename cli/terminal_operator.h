#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "device/operator_interface.h"
#include "job/stop_signals.h"

namespace vestra {

// The person at a terminal: progress on standard error (a bar redrawn in place
// on a terminal, a few plain lines otherwise, nothing when quiet), Ctrl-C or
// SIGTERM as the Cancel button, and no question asked back: a stop signal is
// the answer already.
class TerminalOperator final : public OperatorInterface {
 public:
  TerminalOperator(StopSignals& stop, std::FILE* out, bool quiet, bool terminal)
      : stop_(stop), out_(out), quiet_(quiet), terminal_(terminal) {}

  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
  bool AskYesNo(const std::string& question) override;
  // The fixed text on a line of its own, then the detail's lines.
  void ShowFailure(const std::string& message, const std::string& detail) override;

  bool StopRequested() const { return stopRequested_; }

 private:
  friend class TerminalProgress;
  StopSignals& stop_;
  std::FILE* out_;
  bool quiet_;
  bool terminal_;
  bool stopRequested_ = false;
};

}  // namespace vestra
