#include <chrono>

#include "device/clock.h"

namespace vestra {

std::uint32_t MonotonicClock::timeGetTime() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Keeping only the low 32 bits is the point: callers must cope with the wrap.
  return static_cast<std::uint32_t>(ms);
}

}  // namespace vestra
