#include "tests/support/recording_port.h"

namespace vestra::testing {

namespace {
constexpr std::uint8_t kOtherStatusBits = static_cast<std::uint8_t>(~kStatusDataBit);
}

void RecordingPort::PortOut(std::uint16_t address, std::uint8_t value) {
  if (address == kDataRegister) {
    data_ = value;
  }
  log_.push_back({PortAccess::Kind::Out, address, value, clock_ ? clock_->Now() : 0});
}

std::uint8_t RecordingPort::PortIn(std::uint16_t address) {
  std::uint8_t answer = kOtherStatusBits;
  switch (rule_) {
    case StatusRule::LoopbackD0:
      answer |= (data_ & 0x01) ? kStatusDataBit : 0;
      break;
    case StatusRule::StuckAt0:
      break;
    case StatusRule::StuckAt1:
      answer |= kStatusDataBit;
      break;
    case StatusRule::Scripted:
      answer = scriptPos_ < script_.size() ? script_[scriptPos_++] : 0;
      break;
  }
  log_.push_back({PortAccess::Kind::In, address, answer, clock_ ? clock_->Now() : 0});
  return answer;
}

std::vector<std::uint8_t> RecordingPort::DataWrites() const {
  std::vector<std::uint8_t> values;
  for (const auto& access : log_) {
    if (access.kind == PortAccess::Kind::Out && access.address == kDataRegister) {
      values.push_back(access.value);
    }
  }
  return values;
}

}  // namespace vestra::testing
