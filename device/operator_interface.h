#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vestra {

// The progress display that a word loop keeps open: a status line, a bar with a
// percentage, and a Cancel request that is polled between words. Destroying an
// open window closes it, so a failure passing through its owner's scope cannot
// leave it open.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  // Shows the window; false when it could not be created (every other call is
  // then harmless and does nothing).
  virtual bool Open() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetBarRange(std::int32_t lower, std::int32_t upper) = 0;
  // Returns the previous step.
  virtual std::int32_t SetBarStep(std::int32_t step) = 0;
  // 1 when Cancel was requested since the last call, else 0; clears the request.
  virtual int TakeCancelRequest() = 0;
  // Advances the bar by one step; returns the position before the step.
  virtual int StepProgress() = 0;
  virtual void Close() = 0;
};

// What the device operations and the job need from the person at the machine.
// The GUI answers with windows and message boxes, the command line with a
// terminal, the tests with scripted fakes.
class OperatorInterface {
 public:
  virtual ~OperatorInterface() = default;
  // A progress window that is not open yet.
  virtual std::unique_ptr<ProgressWindow> CreateProgressWindow() = 0;
  // A Yes/No question with the exclamation icon; true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // A job's failure, shown with OK only; returns once the user has seen it.
  // `message` is the failure's fixed text, shown as it is; `detail` (possibly
  // empty, possibly several lines) says where and what, and goes beside it.
  virtual void ShowFailure(const std::string& message, const std::string& detail) = 0;
};

}  // namespace vestra
