#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "device/chip_table.h"
#include "hexfile/chip_image.h"

namespace vestra {

// The memories of a chip as a person looks at them, in the order they are
// shown and listed.
enum class Memory { Program, IdLocations, Config, Eeprom };
inline constexpr std::array<Memory, 4> kMemories = {Memory::Program, Memory::IdLocations,
                                                    Memory::Config, Memory::Eeprom};

// "program memory", "ID locations", "configuration word", "data EEPROM".
const char* MemoryName(Memory memory);
// How many cells the chip has in the memory.
std::size_t CellCount(Memory memory, const ChipDescription& chip);
// The address a cell is known by: the word address in program memory, 0x2000
// + n for the ID locations, 0x2007 for the configuration word, the byte
// address in data EEPROM.
std::uint32_t CellAddress(Memory memory, std::size_t index);
// The value an image holds in the cell; empty where a file does not set it.
std::optional<std::uint32_t> CellValue(const ChipImage& image, Memory memory, std::size_t index);
// What an erased cell holds: 0x3FFF for a word, 0xFF for an EEPROM byte.
std::uint32_t BlankValue(Memory memory);
// Hex digits a value of the memory is shown with: 4 for words, 2 for bytes.
int CellDigits(Memory memory);
// True when the cell is unset or holds the blank value.
bool IsBlankCell(const ChipImage& image, Memory memory, std::size_t index);
// How an EEPROM byte shows beside its hex value: the character itself when it
// is printable ASCII, '.' otherwise and when unset, so that no byte of a file
// reaches a terminal or a cell as a control code.
char ShownCharacter(std::optional<std::uint32_t> byte);

// A run of cells, first to last index inclusive.
struct CellRange {
  std::size_t first;
  std::size_t last;
};
// The runs of cells that are not blank.
std::vector<CellRange> UsedRanges(const ChipImage& image, Memory memory,
                                  const ChipDescription& chip);

}  // namespace vestra
