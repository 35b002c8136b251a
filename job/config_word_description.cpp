#include "job/config_word_description.h"

#include <array>

#include "job/config_word.h"

namespace vestra {

namespace {
constexpr std::array<const char*, 4> kOscillatorNames = {"LP", "XT", "HS", "RC"};

const char* OnOff(std::int32_t on) {
  return on != 0 ? "on" : "off";
}
}  // namespace

std::string DescribeConfigWord(std::uint32_t word, const ConfigLayout& layout) {
  const DialogFields settings = FieldsFromConfigWord(word, layout);
  std::string text = kOscillatorNames[static_cast<std::size_t>(settings.oscillator) & 3u];
  text += " oscillator, watchdog ";
  text += OnOff(settings.watchdogTimer);
  text += ", power-up timer ";
  text += OnOff(settings.powerUpTimer);
  text += ", code protection ";
  text += OnOff(settings.codeProtection);
  return text;
}

}  // namespace vestra
