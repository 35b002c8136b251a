#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vestra {

// How a chip reads its configuration word. The oscillator (bits 1:0) and the
// watchdog enable (bit 2, 1 = on) are the same across the family; the power-up
// timer's sense and the span of the code-protection bits are not.
struct ConfigLayout {
  std::uint32_t oscillatorMask = 0x03;
  std::uint32_t watchdogOn = 0x04;
  std::uint32_t powerUpTimerBit = 0x08;
  // True when the power-up timer runs with its bit set, false when cleared.
  bool powerUpTimerOnWhenSet = false;
  // Every code-protection bit: all set = unprotected, all cleared = protected.
  std::uint32_t codeProtectionBits = 0x3FF0;
  // The bits that read back as written: the ones a programmed word is checked on.
  std::uint32_t implementedBits = 0x3FFF;
};

// True when the chip takes this word as protecting its program memory: any
// protection bit cleared.
bool IsCodeProtected(std::uint32_t word, const ConfigLayout& layout);

// One member of the family: everything the passes need to know about it.
struct ChipDescription {
  const char* name;         // as the dialog's menu shows it
  const char* commandName;  // as --chip takes it
  std::size_t programWords;
  std::size_t eepromBytes;
  // The device ID at 0x2006 with its revision bits cleared, where the chip has one.
  std::optional<std::uint32_t> deviceId;
  ConfigLayout config;
};

// The chips, the default one first.
std::span<const ChipDescription> ChipTable();
const ChipDescription& DefaultChip();
// By its command name (also accepting the other names it is sold under), or
// by its menu name; nullptr when there is none.
const ChipDescription* FindChip(const std::string& name);

// The device ID register's revision bits, which vary between batches.
inline constexpr std::uint32_t kDeviceIdRevisionMask = 0x1F;

}  // namespace vestra
