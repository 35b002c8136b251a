#pragma once

#include <QProgressBar>

namespace vestra {

// A progress bar with the stepping behaviour of the templates' progress-bar
// control, which QProgressBar lacks: a stored step (10 until changed), a step
// command that reports the position before it, and a position that always
// stays inside the range.
//
// A step that carries the position past the upper end starts the bar over:
// the position wraps round into the range (0..100 at 60 stepped by 50 gives
// 10), and a negative step that passes the lower end wraps from the top. On an
// empty range the position does not move. QProgressBar itself would ignore a
// value outside its range, so a position past the end never reaches it. When
// the range changes, the position is clamped into the new range.
class StepProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  static constexpr int kDefaultStep = 10;

  explicit StepProgressBar(QWidget* parent = nullptr);

  // Both return the previous value.
  int SetStep(int step);
  int StepIt();

  int Step() const { return step_; }
  void SetRangeClamped(int minimum, int maximum);
  // Moves to `position`, or to the nearer end of the range when outside it.
  void SetPosition(int position);

 private:
  int step_ = kDefaultStep;
};

}  // namespace vestra
