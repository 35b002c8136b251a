#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "device/operator_interface.h"

namespace vestra {

class StopSignals;

// The person at the main dialog: progress windows owned by the dialog (which
// is disabled while one is open), the cancel question and the failure box.
//
// When the process is asked to end or to pause (a stop signal) in the middle
// of a job, the job must still take the chip out of programming mode and
// leave the lines idle, since the port keeps its last value after the process
// dies and while it is stopped. So a stop is turned into a confirmed Cancel:
// the next cancel check of the progress window reports a request, the
// question answers Yes by itself, and the job's failure, if any, goes to
// standard error instead of a box that nobody would be there to close.
class GuiOperator final : public OperatorInterface {
 public:
  // `stop` may be null: then nothing but the person stops a job.
  GuiOperator(QWidget& mainWindow, StopSignals* stop);

  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
  bool AskYesNo(const std::string& question) override;
  void ShowFailure(const std::string& message, const std::string& detail) override;
  // The text of the last failure shown, empty when none was.
  const std::string& LastFailure() const { return lastFailure_; }

  // The stop signal that has come, 0 while none has. It stays until
  // PauseTaken(); a request to end wins over one to pause.
  int StopSignal();
  bool StopRequested() { return StopSignal() != 0; }
  // The process has paused for the pause request it had: forget it.
  void PauseTaken();

 private:
  friend class StoppableProgress;

  QWidget& mainWindow_;
  StopSignals* stop_;
  int stopSignal_ = 0;
  std::string lastFailure_;
  // The progress window of the running pass, which the keyboard goes back to
  // when the cancel question is answered No.
  QPointer<QWidget> passWindow_;
};

}  // namespace vestra
