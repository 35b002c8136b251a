#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "device/serial_protocol.h"

namespace vestra {

// One field of a configuration word, named as the chip's data sheet names
// its bits. `meanings` says what each value of the field does, indexed by the
// field's bits shifted down; a field of many bits that act as one (code
// protection over bits 13:4) has two: any bit cleared, and all set.
struct ConfigField {
  const char* name;
  std::uint32_t mask;
  std::span<const char* const> meanings;
};

// The command codes a bulk erase of program memory sends between loading the
// blank word and beginning the cycle, and after the cycle has run its time.
struct BulkEraseProcedure {
  const char* name;  // for a trace and a person
  std::span<const Command> beforeCycle;
  std::span<const Command> afterCycle;
};

// The 'F84A's own command: load data 0x3FFF, bulk erase program memory
// (001001), begin programming, wait.
extern const BulkEraseProcedure kBulkEraseCommand;
// What the PIC16F84, PIC16F83 and PIC16C84 document instead, which they share
// with the code-protection disable sequence: load data 0x3FFF, commands 1 and 7,
// begin programming, wait, commands 1 and 7 again.
extern const BulkEraseProcedure kBulkEraseBySetupCommands;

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
  // Every implemented bit in a field, highest first, for showing the word bit
  // by bit.
  std::span<const ConfigField> fields;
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
  // How program memory is bulk erased: `erase` for a chip that answers
  // `deviceId` at 0x2006 (revision bits aside), `eraseWithoutId` for every
  // other chip the row stands for, which includes the older parts that read
  // 0 there.
  const BulkEraseProcedure* erase;
  const BulkEraseProcedure* eraseWithoutId;
  // Factory calibration words at the end of program memory, which a person
  // looks at but never overwrites.
  std::size_t calibrationWords = 0;
};

// The bulk erase for the chip that answered `deviceIdRead` at 0x2006.
const BulkEraseProcedure& BulkEraseFor(const ChipDescription& chip, std::uint32_t deviceIdRead);

// The chips, the default one first.
std::span<const ChipDescription> ChipTable();
const ChipDescription& DefaultChip();
// By its command name (also accepting the other names it is sold under), or
// by its menu name; nullptr when there is none.
const ChipDescription* FindChip(const std::string& name);

// The device ID register's revision bits, which vary between batches.
inline constexpr std::uint32_t kDeviceIdRevisionMask = 0x1F;

}  // namespace vestra
