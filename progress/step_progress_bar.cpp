#include "progress/step_progress_bar.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vestra {

StepProgressBar::StepProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  // QProgressBar starts in its "no progress" state (minimum - 1); the
  // templates' bar starts at position 0 of 0..100.
  setValue(minimum());
}

int StepProgressBar::SetStep(int step) {
  return std::exchange(step_, step);
}

int StepProgressBar::StepIt() {
  const int previous = value();
  const std::int64_t low = minimum();
  const std::int64_t high = maximum();
  if (low == high) {
    return previous;
  }
  const std::int64_t span = high - low;
  std::int64_t next = std::int64_t{previous} + step_;
  if (next > high) {
    next = (next - low) % span + low;
  }
  if (next < low) {
    next = (next - low) % span + high;
  }
  setValue(static_cast<int>(next));
  return previous;
}

void StepProgressBar::SetRangeClamped(int minimum, int maximum) {
  const int previous = value();
  setRange(minimum, maximum);
  // setRange resets a value that falls outside the new range to "no progress".
  SetPosition(previous);
}

void StepProgressBar::SetPosition(int position) {
  setValue(std::clamp(position, minimum(), maximum()));
}

}  // namespace vestra
