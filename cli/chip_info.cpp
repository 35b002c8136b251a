#include "cli/chip_info.h"

#include <algorithm>
#include <bit>
#include <span>
#include <vector>

#include "base/hex_value.h"
#include "device/calibration.h"
#include "device/checksum.h"
#include "job/config_word.h"
#include "job/config_word_description.h"

namespace vestra {

namespace {
constexpr int kByteDigits = 2;

std::string DeviceIdLine(const ChipImage& chip, const ChipDescription& description) {
  if (!description.deviceId) {
    return "none (this chip has no device ID)";
  }
  const std::uint32_t read = chip.deviceId.value_or(0);
  if (!AnswersDeviceId(description, read)) {
    // The 'F84 of the same entry has no ID and reads 0 there.
    return HexValue(read) + " (not " + HexValue(*description.deviceId) +
           "; a PIC16F84 without the A has none)";
  }
  return HexValue(read) + " (revision " + std::to_string(read & description.family->revisionMask) +
         ")";
}

// Every field of a word, one to a line: "  CP      bit 13     1  code protection off".
std::string FieldLines(std::uint32_t word, std::span<const ConfigField> fields) {
  ConfigLayout layout;
  layout.fields = fields;
  std::string text;
  for (const ConfigFieldValue& value : DecodeConfigWord(word, layout)) {
    const auto width = static_cast<std::size_t>(value.highBit - value.lowBit + 1);
    // A field with a gap (FOSC2 at bit 4 above FOSC1:0) names its top bit apart.
    const std::string bits =
        value.highBit == value.lowBit ? "bit " + std::to_string(value.highBit)
        : value.bits.size() == width
            ? "bits " + std::to_string(value.highBit) + ":" + std::to_string(value.lowBit)
            : "bits " + std::to_string(value.highBit) + "," +
                  std::to_string(value.lowBit + static_cast<int>(value.bits.size()) - 2) + ":" +
                  std::to_string(value.lowBit);
    std::string name = value.name;
    name.resize(std::max<std::size_t>(name.size(), 8), ' ');
    std::string span = bits;
    span.resize(std::max<std::size_t>(span.size(), 11), ' ');
    text += "  " + name + span + value.bits + "  " + value.meaning + "\n";
  }
  return text;
}
}  // namespace

std::string ChipInfoText(const ChipImage& chip, const ChipDescription& description) {
  std::string text = "chip: " + std::string(description.name) + "\n";
  text += "device ID: " + DeviceIdLine(chip, description) + "\n";
  const std::uint32_t config = chip.config.value_or(kBlankWord);
  const bool protectedChip = IsCodeProtected(config, description.config);
  text += "configuration word: " + HexValue(config) + " (" +
          DescribeConfigWord(config, description.config) + ")\n";
  text += FieldLines(config, description.config.fields);
  std::vector<std::uint32_t> configWords = {config};
  if (description.family->HasSecondConfigWord()) {
    const std::uint32_t config2 = chip.config2.value_or(kBlankWord);
    text += "configuration word 2: " + HexValue(config2) + "\n";
    text += FieldLines(config2, description.family->config2Fields);
    configWords.push_back(config2);
  }
  std::vector<std::uint32_t> ids;
  for (const auto& id : chip.ids) {
    ids.push_back(id.value_or(kBlankWord));
  }
  const ChecksumRule rule{description.programWords - description.calibrationWords,
                          description.family->checksumMasks};
  text +=
      "checksum: " +
      HexValue(
          Checksum(rule,
                   std::span<const std::uint32_t>(chip.program.data(), description.programWords),
                   configWords, ids, protectedChip),
          4) +
      " (as the chip maker's tools compute it)\n";
  if (description.calibrationWords > 0) {
    const std::size_t at = description.programWords - description.calibrationWords;
    const std::uint32_t osccal = chip.program[at];
    text += "OSCCAL: " + HexValue(osccal) + " at " + HexValue(static_cast<std::uint32_t>(at)) +
            (IsOsccalWord(osccal) ? " (the factory's oscillator calibration, kept by every erase)"
                                  : " (not a RETLW 0x34xx: the oscillator calibration is lost; "
                                    "--osccal writes the one on the chip's label)") +
            "\n";
    const std::uint32_t bits = description.config.calibrationBits;
    text += "band gap: " + std::to_string((config & bits) >> std::countr_zero(bits)) +
            " (configuration bits 13:12, kept by every erase)\n";
  }
  text += std::string("code protected: ") +
          (protectedChip ? "yes (program memory reads as zeros; erase lifts it)" : "no") + "\n";

  const auto words = chip.program.begin() + static_cast<long>(description.programWords);
  const auto used = std::count_if(chip.program.begin(), words,
                                  [](std::uint32_t word) { return word != kBlankWord; });
  text += "program words used: " + std::to_string(used) + " of " +
          std::to_string(description.programWords) + "\n";

  text += "ID locations:";
  for (const auto& id : chip.ids) {
    text += " " + HexValue(id.value_or(kBlankWord));
  }
  text += "\n";

  std::string set;
  int count = 0;
  for (std::size_t n = 0; n < description.eepromBytes && n < chip.eeprom.size(); ++n) {
    const std::uint8_t byte = chip.eeprom[n].value_or(kBlankEepromByte);
    if (byte != kBlankEepromByte) {
      set += " " + HexValue(static_cast<std::uint32_t>(n), kByteDigits) + "=" +
             HexValue(byte, kByteDigits);
      ++count;
    }
  }
  text += "data EEPROM bytes set: " + std::to_string(count) + " of " +
          std::to_string(description.eepromBytes) + (set.empty() ? "" : ":" + set) + "\n";
  return text;
}

}  // namespace vestra
