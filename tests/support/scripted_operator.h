#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device/operator_interface.h"
#include "device/port_lines.h"

namespace vestra::testing {

// A person at the machine, played by a script. Every call on it and on its
// progress windows is logged in order ("open", "status <text>", "range 0 1024",
// "step 1", "close lines=0x0F", "ask <question>", "failure <text>"); takes and
// steps are only counted, as there are a thousand of them.
class ScriptedOperator final : public OperatorInterface {
 public:
  // When set, "close" logs the data lines at that moment.
  explicit ScriptedOperator(const LineShadow* lines = nullptr) : lines_(lines) {}

  std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
  bool AskYesNo(const std::string& question) override;
  void ShowFailure(const std::string& message, const std::string& detail) override;

  // Cancel is pressed just before these TakeCancelRequest calls, counted from 0
  // over all windows of the test.
  std::set<int> cancelAtTake;
  // Answers to the Yes/No question, in order; Yes once they run out.
  std::deque<bool> answers;
  // When false, Open fails as if the window could not be created.
  bool windowsOpen = true;
  // When true, CreateProgressWindow throws std::bad_alloc, as when memory ran out.
  bool creationThrows = false;

  // The texts given to ShowFailure, in order.
  std::vector<std::string> Failures() const;
  // The details given with them, in the same order.
  std::vector<std::string> failureDetails;

  std::vector<std::string> log;
  int takes = 0;
  int steps = 0;
  int openWindows = 0;

 private:
  friend class ScriptedWindow;
  const LineShadow* lines_;
};

}  // namespace vestra::testing
