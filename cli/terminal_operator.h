#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "device/operator_interface.h"
#include "job/stop_signals.h"

namespace vestra {

// The person at a terminal: progress on standard error (a bar redrawn in place
// on a terminal, a few plain lines otherwise, nothing when quiet), a stop
// signal as the Cancel button, and no question asked back: the signal is the
// answer already. Once the output cannot be written (a pipe whose reader has
// gone), the progress display ends and the job goes on.
class TerminalOperator final : public OperatorInterface {
 public:
  TerminalOperator(StopSignals& stop, std::FILE* out, bool quiet, bool terminal)
      : stop_(stop), out_(out), quiet_(quiet), terminal_(terminal) {}

  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
  bool AskYesNo(const std::string& question) override;
  // The fixed text on a line of its own, then the detail's lines.
  void ShowFailure(const std::string& message, const std::string& detail) override;

  // The signal that cancelled the job, 0 when none did.
  int StopSignal() const { return stopSignal_; }
  // The text of the last failure shown, empty when none was.
  const std::string& LastFailure() const { return lastFailure_; }

 private:
  friend class TerminalProgress;
  bool OutputBroken() const { return std::ferror(out_) != 0; }

  StopSignals& stop_;
  std::FILE* out_;
  bool quiet_;
  bool terminal_;
  int stopSignal_ = 0;
  std::string lastFailure_;
};

}  // namespace vestra
