#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "device/port.h"
#include "tests/support/fake_clock.h"

namespace vestra::testing {

struct PortAccess {
  enum class Kind { Out, In };
  Kind kind;
  std::uint16_t address;
  std::uint8_t value;  // written, or answered
  std::uint32_t time;  // the fake clock's count at the access
  bool operator==(const PortAccess&) const = default;
};

// How the status register answers.
enum class StatusRule {
  LoopbackD0,  // adapter with no chip: bit 6 follows D0
  StuckAt0,    // no adapter, bit 6 low
  StuckAt1,    // no adapter, bit 6 high
  Scripted,    // answers from Script(), then stuck at 0
};

// A port that logs every access in order and answers status reads by a rule.
// The bits other than 6 are answered set, so code that looks at more than
// bit 6 shows up.
class RecordingPort final : public Port {
 public:
  explicit RecordingPort(StatusRule rule = StatusRule::LoopbackD0, const FakeClock* clock = nullptr)
      : rule_(rule), clock_(clock) {}

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;

  void Script(std::vector<std::uint8_t> answers) { script_ = std::move(answers); }
  const std::vector<PortAccess>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // The values written to the data register, in order.
  std::vector<std::uint8_t> DataWrites() const;
  std::uint8_t LastData() const { return data_; }

 private:
  StatusRule rule_;
  const FakeClock* clock_;
  std::vector<std::uint8_t> script_;
  std::size_t scriptPos_ = 0;
  std::uint8_t data_ = 0;
  std::vector<PortAccess> log_;
};

}  // namespace vestra::testing
