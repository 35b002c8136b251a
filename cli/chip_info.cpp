#include "cli/chip_info.h"

#include <algorithm>

#include "base/hex_value.h"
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
  if ((read & ~kDeviceIdRevisionMask) != *description.deviceId) {
    // The 'F84 of the same entry has no ID and reads 0 there.
    return HexValue(read) + " (not " + HexValue(*description.deviceId) +
           "; a PIC16F84 without the A has none)";
  }
  return HexValue(read) + " (revision " + std::to_string(read & kDeviceIdRevisionMask) + ")";
}
}  // namespace

std::string ChipInfoText(const ChipImage& chip, const ChipDescription& description) {
  std::string text = "chip: " + std::string(description.name) + "\n";
  text += "device ID: " + DeviceIdLine(chip, description) + "\n";
  const std::uint32_t config = chip.config.value_or(kBlankWord);
  const bool protectedChip = IsCodeProtected(config, description.config);
  text += "configuration word: " + HexValue(config) + " (" +
          DescribeConfigWord(config, description.config) + ")\n";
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
