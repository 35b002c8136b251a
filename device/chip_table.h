#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "device/serial_protocol.h"
#include "hexfile/chip_image.h"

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

// An erase as the chip's family performs it: a load (of the blank word at
// address 0, or of configuration memory, which takes the address to 0x2000),
// the commands that arm and begin it, its published time, and what ends it.
// A family whose erase of data memory is a separate command gives it as a
// second step.
struct BulkEraseProcedure {
  const char* name;  // for a trace and a person
  std::span<const Command> beforeCycle;
  std::span<const Command> afterCycle;
  // False where the arming command runs the erase at once (the 62xA's 001001).
  bool beginsCycle = true;
  std::int32_t waitMs = 12;
  // Loads configuration memory first, where the erase reaches the ID
  // locations (and, on some parts, everything) only from there.
  bool fromConfigMemory = false;
  // A second erase after the first, with its own wait: data memory.
  std::span<const Command> dataCommands = {};
  std::int32_t dataWaitMs = 0;
  // True where the host ends the erase (End Programming after the wait): its
  // time is then a minimum, waited as CycleWaitMs waits one.
  bool hostTimed = false;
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
  // The oscillator bits for the dialog's LP, XT, HS and RC, in that order.
  std::array<std::uint32_t, 4> oscillatorCodes = {0, 1, 2, 3};
  // Factory calibration the chip keeps in its configuration word (the
  // 12F629 family's band-gap trim): never taken from a file or the dialog,
  // read before an erase and written back after.
  std::uint32_t calibrationBits = 0;
  // The bits the dialog has no control for, as a person expects a programmer
  // to leave them: MCLR as MCLR, brown-out reset on, low-voltage programming
  // and every other protection off.
  std::uint32_t otherBits = 0;
};

// One cycle that writes what the latch holds: the command that begins it, the
// published time it takes, and the command that ends it where the host and
// not the chip times the cycle.
struct WriteCycle {
  Command begin;
  std::int32_t waitMs;
  std::optional<Command> end = std::nullopt;
};

// How long the passes wait for a cycle. A cycle the host ends is timed by the
// host, and its published time is a minimum; a millisecond count can turn over
// at once after it is read, so such a wait gets one count more, and is never
// short. A cycle the chip times itself keeps its published maximum: ending it
// early is seen, since every word is read back.
inline constexpr std::int32_t kHostTimedMarginMs = 1;
constexpr std::int32_t CycleWaitMs(const WriteCycle& cycle) {
  return cycle.waitMs + (cycle.end ? kHostTimedMarginMs : 0);
}

// What the parts programmed alike share: how they enter programming mode,
// what their command codes do and how long their cycles take.
struct ChipFamily {
  const char* name;
  EntryOrder entry;
  // A program memory write. True when it erases the word itself; false when
  // it can only clear bits and needs an erase before.
  WriteCycle programCycle;
  bool writeErases;
  // Words one write cycle takes: the latch is filled at consecutive
  // addresses (slot = address modulo latchWords) and written by the cycle
  // begun at any of them.
  std::size_t latchWords;
  // Each writes one data EEPROM byte after a fresh load of it.
  std::span<const WriteCycle> eepromCycles;
  // ID locations and configuration words.
  WriteCycle configCycle;
  // Where the ID locations are written as one latch group, the row erase that
  // clears them first (begun with the address in configuration memory).
  std::optional<WriteCycle> idErase = std::nullopt;
  // True where the ID locations share one latch group that each write takes
  // whole, so that they are loaded together and written by one cycle.
  bool idsAsOneGroup = false;
  // Erases everything, code protection included.
  const BulkEraseProcedure* chipErase;
  // The device ID's revision bits, which vary between batches.
  std::uint32_t revisionMask;
  // The second configuration word at 0x2008, where there is one.
  std::span<const ConfigField> config2Fields = {};
  std::uint32_t config2Implemented = 0;
  // Per configuration word, the bits the checksum adds.
  std::span<const std::uint32_t> checksumMasks;
  bool HasSecondConfigWord() const { return config2Implemented != 0; }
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
  const ChipFamily* family = nullptr;
  // The write a part answering `deviceId` takes after a bulk erase where it
  // is quicker than the family's (the 'F84A's program-only cycle).
  std::optional<WriteCycle> fastCycle = std::nullopt;
};

// The chip's memories as a hex file can address them, its name for messages.
ChipSpace SpaceOf(const ChipDescription& chip);

// The row whose device ID this is, revision bits aside; nullptr for none.
const ChipDescription* ChipWithDeviceId(std::uint32_t deviceIdRead);
// True when `deviceIdRead` is `chip`'s own device ID, revision bits aside.
bool AnswersDeviceId(const ChipDescription& chip, std::uint32_t deviceIdRead);

// The bulk erase for the chip that answered `deviceIdRead` at 0x2006.
const BulkEraseProcedure& BulkEraseFor(const ChipDescription& chip, std::uint32_t deviceIdRead);

// The chips, the default one first.
std::span<const ChipDescription> ChipTable();
const ChipDescription& DefaultChip();
// By its command name (also accepting the other names it is sold under), or
// by its menu name; nullptr when there is none.
const ChipDescription* FindChip(const std::string& name);

// The 'F84A's revision bits; each family gives its own.
inline constexpr std::uint32_t kDeviceIdRevisionMask = 0x1F;

}  // namespace vestra
