#include "job/config_word.h"

namespace vestra {

namespace {
constexpr std::uint32_t kOscillatorLp = 0x1C;  // every option bit set, oscillator bits 00
constexpr std::uint32_t kCodeProtectionOff = 0x10;
constexpr std::uint32_t kPowerUpTimerOn = 0x08;
constexpr std::uint32_t kWatchdogOn = 0x04;
constexpr std::int32_t kFormatInh16m = 1;
}  // namespace

std::uint32_t ConfigWordFromFields(const DialogFields& fields) {
  std::uint32_t word = kOscillatorLp;
  if (fields.oscillator >= 1 && fields.oscillator <= 3) {
    word |= static_cast<std::uint32_t>(fields.oscillator);
  }
  if (fields.codeProtection != 0) {
    word &= ~kCodeProtectionOff;
  }
  if (fields.powerUpTimer == 0) {
    word &= ~kPowerUpTimerOn;
  }
  if (fields.watchdogTimer == 0) {
    word &= ~kWatchdogOn;
  }
  return word;
}

InputFormat InputFormatFromFields(const DialogFields& fields) {
  return fields.formatChoice == kFormatInh16m ? InputFormat::Inh16m : InputFormat::Inh8m;
}

}  // namespace vestra
