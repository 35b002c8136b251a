#pragma once

#include <cstdint>

namespace vestra {

// The millisecond clock that every port timing is measured on: an unsigned
// 32-bit count that wraps at 2^32, like the platform clock it stands for.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t timeGetTime() = 0;
};

// The system's monotonic clock in milliseconds, truncated to 32 bits.
class MonotonicClock final : public Clock {
 public:
  std::uint32_t timeGetTime() override;
};

}  // namespace vestra
