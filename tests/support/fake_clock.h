#pragma once

#include <cstdint>

#include "device/clock.h"

namespace vestra::testing {

// A clock under the test's control. Each read returns the current count and
// then moves it on by `stepPerRead`, so that a busy-wait on it ends after a
// known number of reads instead of real time.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::uint32_t start = 0, std::uint32_t stepPerRead = 1)
      : now_(start), step_(stepPerRead) {}

  std::uint32_t timeGetTime() override {
    ++reads_;
    const std::uint32_t value = now_;
    now_ += step_;
    return value;
  }

  // The count without reading the clock (for logs and assertions).
  std::uint32_t Now() const { return now_; }
  void Set(std::uint32_t value) { now_ = value; }
  void Advance(std::uint32_t ms) { now_ += ms; }
  std::uint64_t Reads() const { return reads_; }

 private:
  std::uint32_t now_;
  std::uint32_t step_;
  std::uint64_t reads_ = 0;
};

// Reads a FakeClock without moving it on: for a simulated device that needs the
// time but must not add reads to the programmer's busy-waits.
class FakeClockView final : public Clock {
 public:
  explicit FakeClockView(const FakeClock& clock) : clock_(clock) {}
  std::uint32_t timeGetTime() override { return clock_.Now(); }

 private:
  const FakeClock& clock_;
};

}  // namespace vestra::testing
