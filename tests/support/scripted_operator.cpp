#include "tests/support/scripted_operator.h"

#include <cstdio>
#include <new>

namespace vestra::testing {

class ScriptedWindow final : public ProgressWindow {
 public:
  explicit ScriptedWindow(ScriptedOperator& person) : person_(person) {}
  ~ScriptedWindow() override { Close(); }

  bool Open() override {
    person_.log.push_back("open");
    open_ = person_.windowsOpen;
    person_.openWindows += open_ ? 1 : 0;
    return open_;
  }
  void SetStatusText(const std::string& text) override { person_.log.push_back("status " + text); }
  void SetBarRange(std::int32_t lower, std::int32_t upper) override {
    person_.log.push_back("range " + std::to_string(lower) + " " + std::to_string(upper));
  }
  std::int32_t SetBarStep(std::int32_t step) override {
    person_.log.push_back("step " + std::to_string(step));
    const auto previous = step_;
    step_ = step;
    return previous;
  }
  int TakeCancelRequest() override {
    return person_.cancelAtTake.count(person_.takes++) != 0 ? 1 : 0;
  }
  int StepProgress() override {
    ++person_.steps;
    const int previous = position_;
    position_ += step_;
    return previous;
  }
  void Close() override {
    if (!open_) {
      return;
    }
    open_ = false;
    --person_.openWindows;
    std::string entry = "close";
    if (person_.lines_ != nullptr) {
      char lines[16];
      std::snprintf(lines, sizeof lines, " lines=0x%02X", person_.lines_->value & 0xFF);
      entry += lines;
    }
    person_.log.push_back(entry);
  }

 private:
  ScriptedOperator& person_;
  bool open_ = false;
  std::int32_t step_ = 10;
  int position_ = 0;
};

std::unique_ptr<ProgressWindow> ScriptedOperator::CreateProgressWindow() {
  if (creationThrows) {
    throw std::bad_alloc();
  }
  return std::make_unique<ScriptedWindow>(*this);
}

bool ScriptedOperator::AskYesNo(const std::string& question) {
  log.push_back("ask " + question);
  if (answers.empty()) {
    return true;
  }
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::vector<std::string> ScriptedOperator::Failures() const {
  const std::string prefix = "failure ";
  std::vector<std::string> failures;
  for (const auto& entry : log) {
    if (entry.rfind(prefix, 0) == 0) {
      failures.push_back(entry.substr(prefix.size()));
    }
  }
  return failures;
}

void ScriptedOperator::ShowFailure(const std::string& message, const std::string& detail) {
  log.push_back("failure " + message);
  failureDetails.push_back(detail);
}

}  // namespace vestra::testing
