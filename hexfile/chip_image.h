#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "hexfile/program_image.h"

namespace vestra {

// Where the memories outside program memory sit in a hex file, as word
// addresses (INH8M files give twice these as byte addresses).
inline constexpr std::uint32_t kIdLocationsAddress = 0x2000;
inline constexpr std::size_t kIdLocationCount = 4;
inline constexpr std::uint32_t kConfigWordFileAddress = 0x2007;
// The second configuration word, on the chips that have one.
inline constexpr std::uint32_t kConfigWord2FileAddress = 0x2008;
// Data EEPROM byte n is the low byte of the word at 0x2100 + n.
inline constexpr std::uint32_t kEepromFileAddress = 0x2100;
// The most data EEPROM any chip has.
inline constexpr std::size_t kMaxEepromBytes = 256;
inline constexpr std::uint8_t kBlankEepromByte = 0xFF;

// The PIC16F84's data EEPROM, the sizes a file is read for unless a chip says otherwise.
inline constexpr std::size_t kPic16F84EepromBytes = 64;
// The sizes of the chosen chip's memories, which decide which file addresses
// are possible.
struct ChipSpace {
  std::size_t programWords = kProgramWords;
  std::size_t eepromBytes = kPic16F84EepromBytes;
  // The chip's name for a person, when the messages should give it.
  const char* chipName = nullptr;
  // True where the chip has a second configuration word at 0x2008.
  bool secondConfigWord = false;
};

// Everything a file can set on the chip, or everything read from one. Each
// memory beyond program memory records which of its cells were set: a cell
// the file does not give is left alone on the chip.
struct ChipImage {
  ChipImage() { program.fill(kBlankWord); }

  ProgramImage program;
  std::array<std::optional<std::uint32_t>, kIdLocationCount> ids;
  std::optional<std::uint32_t> config;
  std::optional<std::uint32_t> config2;
  std::array<std::optional<std::uint8_t>, kMaxEepromBytes> eeprom;
  // What a chip answered at 0x2006, when it was read; never in a file.
  std::optional<std::uint32_t> deviceId;

  bool AnyIdSet() const {
    for (const auto& id : ids) {
      if (id) {
        return true;
      }
    }
    return false;
  }
  bool AnyEepromSet() const {
    for (const auto& byte : eeprom) {
      if (byte) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace vestra
