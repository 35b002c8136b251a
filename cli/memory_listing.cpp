#include "cli/memory_listing.h"

#include <cstdio>

#include "base/hex_value.h"
#include "device/instruction_set.h"
#include "job/chip_memories.h"
#include "job/config_word_description.h"

namespace vestra {

namespace {

constexpr std::size_t kBytesPerRow = 8;
constexpr int kByteDigits = 2;

// "4" or "1010", padded so that the instructions line up.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

std::string Digits(std::uint32_t value, Memory memory) {
  return HexValue(value, CellDigits(memory)).substr(2);
}

std::string WordLine(std::uint32_t address, std::uint32_t word) {
  const std::string instruction = Disassemble(word);
  std::string line = "  " + HexValue(address) + "  " + Digits(word, Memory::Program);
  return line + (instruction.empty() ? "" : "  " + instruction) + "\n";
}

std::string ProgramSection(const ChipImage& image, const ChipDescription& chip) {
  const auto ranges = UsedRanges(image, Memory::Program, chip);
  std::size_t used = 0;
  std::string spans;
  for (const CellRange& range : ranges) {
    used += range.last - range.first + 1;
    spans += (spans.empty() ? "" : ", ") + HexValue(static_cast<std::uint32_t>(range.first));
    if (range.last != range.first) {
      spans += "-" + HexValue(static_cast<std::uint32_t>(range.last));
    }
  }
  std::string text = "program memory: " + std::to_string(used) + " of " +
                     std::to_string(CellCount(Memory::Program, chip)) + " words used" +
                     (spans.empty() ? "" : " (" + spans + ")") + "\n";
  for (std::size_t n = 0; n < ranges.size(); ++n) {
    if (n > 0) {
      text += "  ...\n";
    }
    for (std::size_t index = ranges[n].first; index <= ranges[n].last; ++index) {
      text += WordLine(static_cast<std::uint32_t>(index), image.program[index]);
    }
  }
  return text;
}

std::string IdSection(const ChipImage& image) {
  std::string text = "ID locations:";
  for (const auto& id : image.ids) {
    text += " " + (id ? Digits(*id, Memory::IdLocations) : std::string("----"));
  }
  return text + "\n";
}

std::string ConfigSection(const ChipImage& image, const ChipDescription& chip) {
  if (!image.config) {
    return "configuration word: not set\n";
  }
  std::string text = "configuration word: " + HexValue(*image.config) + "\n";
  for (const ConfigFieldValue& field : DecodeConfigWord(*image.config, chip.config)) {
    const std::string bits =
        field.highBit == field.lowBit
            ? "bit " + std::to_string(field.lowBit)
            : "bits " + std::to_string(field.highBit) + "-" + std::to_string(field.lowBit);
    text += "  " + Padded(bits, 11) + Padded(field.name, 7) + Padded(field.bits, 12) +
            field.meaning + "\n";
  }
  return text;
}

std::string CalibrationSection(const ChipImage& image, const ChipDescription& chip) {
  std::string text;
  if (chip.calibrationWords == 0) {
    return text;
  }
  text = "calibration words:\n";
  const std::size_t words = CellCount(Memory::Program, chip);
  for (std::size_t index = words - chip.calibrationWords; index < words; ++index) {
    text += WordLine(static_cast<std::uint32_t>(index), image.program[index]);
  }
  return text;
}

std::string Characters(const ChipImage& image, std::size_t first, std::size_t count) {
  std::string text;
  for (std::size_t index = first; index < first + count; ++index) {
    text += ShownCharacter(CellValue(image, Memory::Eeprom, index));
  }
  return text;
}

std::string EepromSection(const ChipImage& image, const ChipDescription& chip) {
  const std::size_t bytes = CellCount(Memory::Eeprom, chip);
  std::size_t set = 0;
  std::string rows;
  for (std::size_t first = 0; first < bytes; first += kBytesPerRow) {
    const std::size_t count = std::min(kBytesPerRow, bytes - first);
    bool used = false;
    std::string row = "  " + HexValue(static_cast<std::uint32_t>(first), kByteDigits) + ":";
    for (std::size_t index = first; index < first + count; ++index) {
      const auto value = CellValue(image, Memory::Eeprom, index);
      row += " " + (value ? Digits(*value, Memory::Eeprom) : std::string("--"));
      if (!IsBlankCell(image, Memory::Eeprom, index)) {
        used = true;
        ++set;
      }
    }
    if (used) {
      rows += row + "  " + Characters(image, first, count) + "\n";
    }
  }
  return "data EEPROM: " + std::to_string(set) + " of " + std::to_string(bytes) + " bytes set\n" +
         rows;
}

std::string Value(const Difference& difference, std::uint32_t value) {
  std::string text = HexValue(value, CellDigits(difference.memory));
  if (difference.memory == Memory::Program) {
    const std::string instruction = Disassemble(value);
    text += instruction.empty() ? "" : " (" + instruction + ")";
  }
  return text;
}

}  // namespace

std::string MemoryListing(const ChipImage& image, const ChipDescription& chip,
                          const std::string& source) {
  std::string text = source + " as a " + chip.name + "\n";
  text += ProgramSection(image, chip);
  text += IdSection(image);
  text += ConfigSection(image, chip);
  text += CalibrationSection(image, chip);
  text += EepromSection(image, chip);
  return text;
}

std::string DifferenceListing(const ImageDifferences& differences) {
  std::string text;
  for (const Memory memory : kMemories) {
    const std::size_t count = differences.Count(memory);
    text += std::string(MemoryName(memory)) + ": " +
            (count == 0 ? "no differences"
                        : std::to_string(count) + (count == 1 ? " difference" : " differences")) +
            "\n";
    for (const Difference& difference : differences.List()) {
      if (difference.memory == memory) {
        text += "  " + HexValue(CellAddress(memory, difference.index)) + "  file " +
                Padded(Value(difference, difference.file), 24) + "  chip " +
                Value(difference, difference.chip) + "\n";
      }
    }
  }
  return text;
}

}  // namespace vestra
