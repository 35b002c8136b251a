#include "cli/terminal_operator.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vestra {

namespace {
constexpr int kBarWidth = 40;
// Plain output (no terminal) reports every quarter of a pass.
constexpr int kPlainReportEvery = 25;

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
}  // namespace

class TerminalProgress final : public ProgressWindow {
 public:
  explicit TerminalProgress(TerminalOperator& person) : person_(person) {}
  ~TerminalProgress() override { Close(); }

  bool Open() override {
    open_ = true;
    return true;
  }
  void SetStatusText(const std::string& text) override {
    name_ = Trimmed(text);
    Show();
  }
  void SetBarRange(std::int32_t lower, std::int32_t upper) override {
    lower_ = lower;
    upper_ = upper;
    position_ = lower;
  }
  std::int32_t SetBarStep(std::int32_t step) override { return std::exchange(step_, step); }
  int TakeCancelRequest() override {
    if (person_.stopSignal_ == 0) {
      person_.stopSignal_ = person_.stop_.Take();
    }
    return person_.stopSignal_ != 0 ? 1 : 0;
  }
  int StepProgress() override {
    const int previous = position_;
    position_ += step_;
    Show();
    return previous;
  }
  void Close() override {
    if (!open_) {
      return;
    }
    open_ = false;
    if (!person_.quiet_ && person_.terminal_ && !person_.OutputBroken()) {
      std::fputc('\n', person_.out_);
      std::fflush(person_.out_);
    }
  }

 private:
  int Percent() const {
    if (upper_ <= lower_) {
      return 0;
    }
    const auto done = std::clamp<std::int64_t>(position_ - lower_, 0, upper_ - lower_);
    return static_cast<int>(done * 100 / (upper_ - lower_));
  }

  void Show() {
    if (!open_ || person_.quiet_ || person_.OutputBroken()) {
      return;
    }
    const int percent = Percent();
    if (person_.terminal_) {
      if (percent == shown_ && !first_) {
        return;
      }
      const int filled = percent * kBarWidth / 100;
      std::fprintf(person_.out_, "\r%-12s [%s%s] %3d%%", name_.c_str(),
                   std::string(static_cast<std::size_t>(filled), '#').c_str(),
                   std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), percent);
    } else {
      if (!first_ && (percent == shown_ || percent % kPlainReportEvery != 0)) {
        return;
      }
      std::fprintf(person_.out_, "%s %d%%\n", name_.c_str(), percent);
    }
    std::fflush(person_.out_);
    shown_ = percent;
    first_ = false;
  }

  TerminalOperator& person_;
  bool open_ = false;
  std::string name_;
  std::int32_t lower_ = 0;
  std::int32_t upper_ = 100;
  std::int32_t step_ = 10;
  std::int32_t position_ = 0;
  int shown_ = -1;
  bool first_ = true;
};

std::unique_ptr<ProgressWindow> TerminalOperator::CreateProgressWindow() {
  return std::make_unique<TerminalProgress>(*this);
}

bool TerminalOperator::AskYesNo(const std::string& /*question*/) {
  // Only a stop signal requests a cancel here, and it means it.
  return true;
}

void TerminalOperator::ShowFailure(const std::string& message, const std::string& detail) {
  lastFailure_ = message;
  std::fprintf(out_, "%s\n", message.c_str());
  if (!detail.empty()) {
    std::fprintf(out_, "%s\n", detail.c_str());
  }
  std::fflush(out_);
}

}  // namespace vestra
