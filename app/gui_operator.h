#pragma once

#include <memory>
#include <string>

#include "device/operator_interface.h"

class QWidget;

namespace vestra {

class StopSignals;

// The person at the main dialog: progress windows owned by the dialog (which
// is disabled while one is open), the cancel question and the failure box.
//
// When the process is asked to end (SIGINT, SIGTERM, SIGHUP) in the middle of
// a job, the job must still take the chip out of programming mode and leave
// the lines idle, since the port keeps its last value after the process dies.
// So a stop is turned into a confirmed Cancel: the next cancel check of the
// progress window reports a request, the question answers Yes by itself, and
// the job's failure, if any, goes to standard error instead of a box that
// nobody would be there to close.
class GuiOperator final : public OperatorInterface {
 public:
  // `stop` may be null: then nothing but the person stops a job.
  GuiOperator(QWidget& mainWindow, StopSignals* stop);

  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
  bool AskYesNo(const std::string& question) override;
  void ShowFailure(const std::string& message, const std::string& detail) override;

  // True once a stop signal has come (taken from the signals here or passed
  // in with RequestStop); it stays true.
  bool StopRequested();
  void RequestStop() { stopRequested_ = true; }

 private:
  QWidget& mainWindow_;
  StopSignals* stop_;
  bool stopRequested_ = false;
};

}  // namespace vestra
