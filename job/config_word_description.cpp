#include "job/config_word_description.h"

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
    for (int bit = value.highBit; bit >= value.lowBit; --bit) {
      value.bits += ((word >> bit) & 1u) != 0 ? '1' : '0';
    }
    const std::uint32_t bits = (word & field.mask) >> value.lowBit;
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
