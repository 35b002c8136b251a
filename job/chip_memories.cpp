#include "job/chip_memories.h"

#include <algorithm>

namespace vestra {

namespace {
constexpr int kWordDigits = 4;
constexpr int kByteDigits = 2;
constexpr std::uint32_t kFirstPrintable = 0x20;
constexpr std::uint32_t kLastPrintable = 0x7E;
}  // namespace

const char* MemoryName(Memory memory) {
  switch (memory) {
    case Memory::Program:
      return "program memory";
    case Memory::IdLocations:
      return "ID locations";
    case Memory::Config:
      return "configuration word";
    case Memory::Eeprom:
      return "data EEPROM";
  }
  return "";
}

std::size_t CellCount(Memory memory, const ChipDescription& chip) {
  switch (memory) {
    case Memory::Program:
      return std::min(chip.programWords, kImageWords);
    case Memory::IdLocations:
      return kIdLocationCount;
    case Memory::Config:
      return chip.family->HasSecondConfigWord() ? 2 : 1;
    case Memory::Eeprom:
      return std::min(chip.eepromBytes, kMaxEepromBytes);
  }
  return 0;
}

std::uint32_t CellAddress(Memory memory, std::size_t index) {
  const auto offset = static_cast<std::uint32_t>(index);
  switch (memory) {
    case Memory::IdLocations:
      return kIdLocationsAddress + offset;
    case Memory::Config:
      return kConfigWordFileAddress + offset;
    case Memory::Program:
    case Memory::Eeprom:
      break;
  }
  return offset;
}

std::optional<std::uint32_t> CellValue(const ChipImage& image, Memory memory, std::size_t index) {
  switch (memory) {
    case Memory::Program:
      return image.program[index];
    case Memory::IdLocations:
      return image.ids[index];
    case Memory::Config:
      return index == 0 ? image.config : image.config2;
    case Memory::Eeprom:
      if (image.eeprom[index]) {
        return *image.eeprom[index];
      }
      break;
  }
  return std::nullopt;
}

std::uint32_t BlankValue(Memory memory) {
  return memory == Memory::Eeprom ? kBlankEepromByte : kBlankWord;
}

int CellDigits(Memory memory) {
  return memory == Memory::Eeprom ? kByteDigits : kWordDigits;
}

bool IsBlankCell(const ChipImage& image, Memory memory, std::size_t index) {
  const auto value = CellValue(image, memory, index);
  return !value || *value == BlankValue(memory);
}

char ShownCharacter(std::optional<std::uint32_t> byte) {
  return byte && *byte >= kFirstPrintable && *byte <= kLastPrintable ? static_cast<char>(*byte)
                                                                     : '.';
}

std::vector<CellRange> UsedRanges(const ChipImage& image, Memory memory,
                                  const ChipDescription& chip) {
  std::vector<CellRange> ranges;
  const std::size_t count = CellCount(memory, chip);
  for (std::size_t index = 0; index < count; ++index) {
    if (IsBlankCell(image, memory, index)) {
      continue;
    }
    if (!ranges.empty() && ranges.back().last + 1 == index) {
      ranges.back().last = index;
    } else {
      ranges.push_back({index, index});
    }
  }
  return ranges;
}

}  // namespace vestra
