#include "job/config_word_description.h"

#include <array>

namespace vestra {

namespace {
constexpr std::array<const char*, 4> kOscillatorNames = {"LP", "XT", "HS", "RC"};
constexpr std::uint32_t kOscillatorBits = 0x03;
constexpr std::uint32_t kWatchdogOn = 0x04;
constexpr std::uint32_t kPowerUpTimerOn = 0x08;
constexpr std::uint32_t kCodeProtectionOff = 0x10;

const char* OnOff(bool on) {
  return on ? "on" : "off";
}
}  // namespace

std::string DescribeConfigWord(std::uint32_t word) {
  std::string text = kOscillatorNames[word & kOscillatorBits];
  text += " oscillator, watchdog ";
  text += OnOff((word & kWatchdogOn) != 0);
  text += ", power-up timer ";
  text += OnOff((word & kPowerUpTimerOn) != 0);
  text += ", code protection ";
  text += OnOff((word & kCodeProtectionOff) == 0);
  return text;
}

}  // namespace vestra
