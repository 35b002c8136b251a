#include "job/config_word_description.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "job/config_word.h"

namespace vestra {

namespace {
constexpr std::array<const char*, 4> kOscillatorNames = {"LP", "XT", "HS", "RC"};

const char* OnOff(std::int32_t on) {
  return on != 0 ? "on" : "off";
}
}  // namespace

std::vector<ConfigFieldValue> DecodeConfigWord(std::uint32_t word, const ConfigLayout& layout) {
  std::vector<ConfigFieldValue> values;
  for (const ConfigField& field : layout.fields) {
    ConfigFieldValue value;
    value.name = field.name;
    value.lowBit = std::countr_zero(field.mask);
    value.highBit = static_cast<int>(std::bit_width(field.mask)) - 1;
    // A field may skip bits (FOSC2 at bit 4 above FOSC1:0): its value is its
    // own bits packed together, highest first.
    std::uint32_t bits = 0;
    for (int bit = value.highBit; bit >= value.lowBit; --bit) {
      if (((field.mask >> bit) & 1u) == 0) {
        continue;
      }
      const std::uint32_t set = (word >> bit) & 1u;
      value.bits += set != 0 ? '1' : '0';
      bits = (bits << 1) | set;
    }
    if (field.meanings.size() == 2 && std::popcount(field.mask) > 1) {
      // Bits that act as one: any of them cleared gives the first meaning.
      value.meaning = field.meanings[(word & field.mask) == field.mask ? 1 : 0];
    } else if (bits < field.meanings.size()) {
      value.meaning = field.meanings[bits];
    }
    values.push_back(std::move(value));
  }
  return values;
}

std::string DescribeConfigWord(std::uint32_t word, const ConfigLayout& layout) {
  const DialogFields settings = FieldsFromConfigWord(word, layout);
  const std::uint32_t oscillator = word & layout.oscillatorMask;
  const bool dialogOscillator =
      std::find(layout.oscillatorCodes.begin(), layout.oscillatorCodes.end(), oscillator) !=
      layout.oscillatorCodes.end();
  std::string text = dialogOscillator
                         ? kOscillatorNames[static_cast<std::size_t>(settings.oscillator) & 3u]
                         : std::string("other");
  text += " oscillator, watchdog ";
  text += OnOff(settings.watchdogTimer);
  text += ", power-up timer ";
  text += OnOff(settings.powerUpTimer);
  text += ", code protection ";
  text += OnOff(settings.codeProtection);
  return text;
}

}  // namespace vestra
