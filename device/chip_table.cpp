#include "device/chip_table.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vestra {

namespace {

constexpr std::array kCommandBefore = {Command::BulkEraseProgramMemory};
constexpr std::array kSetupCommands = {Command::EraseSetup1, Command::EraseSetup2};

constexpr std::array<const char*, 2> kProtection = {"code protection on", "code protection off"};
constexpr std::array<const char*, 2> kFlashTimer = {"power-up timer on", "power-up timer off"};
constexpr std::array<const char*, 2> kEepromTimer = {"power-up timer off", "power-up timer on"};
constexpr std::array<const char*, 2> kWatchdog = {"watchdog off", "watchdog on"};
constexpr std::array<const char*, 4> kOscillator = {"LP oscillator", "XT oscillator",
                                                    "HS oscillator", "RC oscillator"};

constexpr std::array<ConfigField, 4> kFlashFields = {{
    {"CP", 0x3FF0, kProtection},
    {"PWRTE", 0x08, kFlashTimer},
    {"WDTE", 0x04, kWatchdog},
    {"FOSC", 0x03, kOscillator},
}};

constexpr std::array<ConfigField, 4> kEepromFields = {{
    {"CP", 0x10, kProtection},
    {"PWRTE", 0x08, kEepromTimer},
    {"WDTE", 0x04, kWatchdog},
    {"FOSC", 0x03, kOscillator},
}};

// The 'F8x parts: PWRTE enables the timer when cleared, and bits 13:4 are all
// code protection (the assembler's include files: _CP_OFF 0x3FFF, _CP_ON 0x000F,
// _PWRTE_ON 0x3FF7).
constexpr ConfigLayout kFlashLayout{.fields = kFlashFields};

// The older 'C84: the timer runs when bit 3 is set, bit 4 alone protects, and
// bits 13:5 are unused; only the low five bits are ever checked.
constexpr ConfigLayout kEepromLayout{
    .powerUpTimerOnWhenSet = true,
    .codeProtectionBits = 0x10,
    .implementedBits = 0x1F,
    .fields = kEepromFields,
};

}  // namespace

const BulkEraseProcedure kBulkEraseCommand{"bulk erase command", kCommandBefore, {}};
const BulkEraseProcedure kBulkEraseBySetupCommands{"commands 1 and 7", kSetupCommands,
                                                   kSetupCommands};

namespace {

// One row stands for the 'F84 and the 'F84A: the 'A answers 0x0560 at 0x2006
// and has its own bulk erase command; the 'F84 reads 0 there.
constexpr std::array<ChipDescription, 3> kChips = {{
    {"PIC16F84/84A", "16f84", 1024, 64, 0x0560, kFlashLayout, &kBulkEraseCommand,
     &kBulkEraseBySetupCommands},
    // Its address counter selects with its low 9 bits: word 512 is word 0 again.
    {"PIC16F83", "16f83", 512, 64, std::nullopt, kFlashLayout, &kBulkEraseBySetupCommands,
     &kBulkEraseBySetupCommands},
    {"PIC16C84", "16c84", 1024, 64, std::nullopt, kEepromLayout, &kBulkEraseBySetupCommands,
     &kBulkEraseBySetupCommands},
}};

// Names the same chip is known by on the command line.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kAliases = {{
    {"16f84a", "16f84"},
}};

// Chip names are printed in capitals and typed in any case: 16F84A, 16f84a.
bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool IsCodeProtected(std::uint32_t word, const ConfigLayout& layout) {
  return (word & layout.codeProtectionBits) != layout.codeProtectionBits;
}

const BulkEraseProcedure& BulkEraseFor(const ChipDescription& chip, std::uint32_t deviceIdRead) {
  const bool answers = chip.deviceId && (deviceIdRead & ~kDeviceIdRevisionMask) == *chip.deviceId;
  return answers ? *chip.erase : *chip.eraseWithoutId;
}

std::span<const ChipDescription> ChipTable() {
  return kChips;
}

const ChipDescription& DefaultChip() {
  return kChips.front();
}

const ChipDescription* FindChip(const std::string& name) {
  std::string_view wanted = name;
  for (const auto& [alias, commandName] : kAliases) {
    if (SameName(wanted, alias)) {
      wanted = commandName;
    }
  }
  for (const ChipDescription& chip : kChips) {
    if (SameName(wanted, chip.commandName) || SameName(wanted, chip.name)) {
      return &chip;
    }
  }
  return nullptr;
}

}  // namespace vestra
