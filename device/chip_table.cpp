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

constexpr std::array<const char*, 2> kDataProtection = {"data EEPROM protection on",
                                                        "data EEPROM protection off"};
constexpr std::array<const char*, 2> kBrownOut = {"brown-out reset off", "brown-out reset on"};
constexpr std::array<const char*, 2> kMclrOn = {"MCLR pin is I/O", "MCLR pin is MCLR"};
constexpr std::array<const char*, 2> kLvpRb4 = {"low-voltage programming off, RB4 is I/O",
                                                "low-voltage programming on, RB4 is PGM"};
constexpr std::array<const char*, 2> kLvpRb3 = {"low-voltage programming off, RB3 is I/O",
                                                "low-voltage programming on, RB3 is PGM"};
// FOSC2 (bit 4) above FOSC1:0, as one three-bit value.
constexpr std::array<const char*, 8> kOscillator3 = {"LP oscillator",
                                                     "XT oscillator",
                                                     "HS oscillator",
                                                     "external clock",
                                                     "internal oscillator, RA6 and RA7 I/O",
                                                     "internal oscillator, CLKOUT on RA6",
                                                     "RC oscillator, RA6 I/O",
                                                     "RC oscillator, CLKOUT on RA6"};
constexpr std::array<const char*, 2> kCcp1Pin = {"CCP1 on RB3", "CCP1 on RB0"};
constexpr std::array<const char*, 2> kDebug = {"in-circuit debugger on", "in-circuit debugger off"};
constexpr std::array<const char*, 4> kWriteProtection = {
    "flash writes off 0000-0FFF", "flash writes off 0000-07FF", "flash writes off 0000-00FF",
    "flash write protection off"};
constexpr std::array<const char*, 2> kSwitchover = {"two-speed start-up off",
                                                    "two-speed start-up on"};
constexpr std::array<const char*, 2> kClockMonitor = {"fail-safe clock monitor off",
                                                      "fail-safe clock monitor on"};

constexpr std::uint32_t kLaterOscillatorMask = 0x13;
// LP, XT, HS, and the RC oscillator with CLKOUT (FOSC 111).
constexpr std::array<std::uint32_t, 4> kLaterOscillatorCodes = {0x00, 0x01, 0x02, 0x13};

constexpr std::array<ConfigField, 8> k62xAFields = {{
    {"CP", 0x2000, kProtection},
    {"CPD", 0x100, kDataProtection},
    {"LVP", 0x80, kLvpRb4},
    {"BOREN", 0x40, kBrownOut},
    {"MCLRE", 0x20, kMclrOn},
    {"PWRTE", 0x08, kFlashTimer},
    {"WDTE", 0x04, kWatchdog},
    {"FOSC", kLaterOscillatorMask, kOscillator3},
}};

// Bits 12:9 read as 1 and count for nothing.
constexpr ConfigLayout k62xALayout{
    .oscillatorMask = kLaterOscillatorMask,
    .codeProtectionBits = 0x2000,
    .implementedBits = 0x21FF,
    .fields = k62xAFields,
    .oscillatorCodes = kLaterOscillatorCodes,
    // Bits 12:9 set, CPD off, LVP off, BOREN on, MCLRE on.
    .otherBits = 0x1E00 | 0x100 | 0x40 | 0x20,
};

constexpr std::array<ConfigField, 11> k87_88Fields = {{
    {"CP", 0x2000, kProtection},
    {"CCPMX", 0x1000, kCcp1Pin},
    {"DEBUG", 0x800, kDebug},
    {"WRT", 0x600, kWriteProtection},
    {"CPD", 0x100, kDataProtection},
    {"LVP", 0x80, kLvpRb3},
    {"BOREN", 0x40, kBrownOut},
    {"MCLRE", 0x20, kMclrOn},
    {"PWRTEN", 0x08, kFlashTimer},
    {"WDTEN", 0x04, kWatchdog},
    {"FOSC", kLaterOscillatorMask, kOscillator3},
}};

constexpr ConfigLayout k87_88Layout{
    .oscillatorMask = kLaterOscillatorMask,
    .codeProtectionBits = 0x2000,
    .fields = k87_88Fields,
    .oscillatorCodes = kLaterOscillatorCodes,
    // CCP1 on RB0, debugger off, write protection off, CPD off, LVP off,
    // BOREN on, MCLRE on.
    .otherBits = 0x1000 | 0x800 | 0x600 | 0x100 | 0x40 | 0x20,
};

constexpr std::array<const char*, 4> kBandGap = {
    "band-gap calibration 00", "band-gap calibration 01", "band-gap calibration 10",
    "band-gap calibration 11"};
constexpr std::array<const char*, 2> kMclrGp3 = {"GP3/MCLR pin is an input",
                                                 "GP3/MCLR pin is MCLR"};
// FOSC2:0 of the 8- and 14-pin parts, whose oscillator pins are GP4 and GP5
// (RA4 and RA5 on the 14-pin parts).
constexpr std::array<const char*, 8> kOscillatorGp = {"LP oscillator",
                                                      "XT oscillator",
                                                      "HS oscillator",
                                                      "external clock, GP4 I/O",
                                                      "internal oscillator, GP4 and GP5 I/O",
                                                      "internal oscillator, CLKOUT on GP4",
                                                      "RC oscillator, GP4 I/O",
                                                      "RC oscillator, CLKOUT on GP4"};

constexpr std::array<ConfigField, 8> k629Fields = {{
    {"BG", 0x3000, kBandGap},
    {"CPD", 0x100, kDataProtection},
    {"CP", 0x80, kProtection},
    {"BODEN", 0x40, kBrownOut},
    {"MCLRE", 0x20, kMclrGp3},
    {"PWRTE", 0x10, kFlashTimer},
    {"WDTE", 0x08, kWatchdog},
    {"FOSC", 0x07, kOscillatorGp},
}};

// Bits 11:9 read 0. Bits 13:12 are the factory's band-gap trim, kept from the
// chip; the dialog's RC is the external RC with CLKOUT (FOSC 111).
constexpr ConfigLayout k629Layout{
    .oscillatorMask = 0x07,
    .watchdogOn = 0x08,
    .powerUpTimerBit = 0x10,
    .codeProtectionBits = 0x80,
    .implementedBits = 0x01FF,
    .fields = k629Fields,
    .oscillatorCodes = {0x00, 0x01, 0x02, 0x07},
    .calibrationBits = 0x3000,
    // CPD off, BODEN on, MCLRE on.
    .otherBits = 0x100 | 0x40 | 0x20,
};

constexpr std::array<const char*, 4> kWriteProtection4K = {
    "flash writes off 0000-07FF", "flash writes off 0000-03FF", "flash writes off 0000-00FF",
    "flash write protection off"};

constexpr std::array<ConfigField, 9> k87xA8KFields = {{
    {"CP", 0x2000, kProtection},
    {"DEBUG", 0x800, kDebug},
    {"WRT", 0x600, kWriteProtection},
    {"CPD", 0x100, kDataProtection},
    {"LVP", 0x80, kLvpRb3},
    {"BOREN", 0x40, kBrownOut},
    {"PWRTEN", 0x08, kFlashTimer},
    {"WDTEN", 0x04, kWatchdog},
    {"FOSC", 0x03, kOscillator},
}};
constexpr std::array<ConfigField, 9> k87xA4KFields = {{
    {"CP", 0x2000, kProtection},
    {"DEBUG", 0x800, kDebug},
    {"WRT", 0x600, kWriteProtection4K},
    {"CPD", 0x100, kDataProtection},
    {"LVP", 0x80, kLvpRb3},
    {"BOREN", 0x40, kBrownOut},
    {"PWRTEN", 0x08, kFlashTimer},
    {"WDTEN", 0x04, kWatchdog},
    {"FOSC", 0x03, kOscillator},
}};

// Bit 12 and bits 5:4 read 1; one CP bit. No internal oscillator and no
// MCLR as I/O.
constexpr ConfigLayout MakeLayout87xA(std::span<const ConfigField> fields) {
  return ConfigLayout{
      .codeProtectionBits = 0x2000,
      .implementedBits = 0x2FCF,
      .fields = fields,
      // Bits that read 1, debugger off, write protection off, CPD off, LVP
      // off, BOREN on.
      .otherBits = 0x1000 | 0x30 | 0x800 | 0x600 | 0x100 | 0x40,
  };
}
constexpr ConfigLayout k87xA8KLayout = MakeLayout87xA(k87xA8KFields);
constexpr ConfigLayout k87xA4KLayout = MakeLayout87xA(k87xA4KFields);

constexpr std::array<ConfigField, 2> k87_88Config2Fields = {{
    {"IESO", 0x02, kSwitchover},
    {"FCMEN", 0x01, kClockMonitor},
}};

constexpr std::array<Command, 1> kArmProgramErase = {Command::BulkEraseProgramMemory};
constexpr std::array<Command, 1> kArmDataErase = {Command::BulkEraseDataMemory};
constexpr std::array<Command, 1> kEndCommand = {Command::EndProgramming};
constexpr std::array<Command, 1> kChipEraseCommand = {Command::ChipErase};

// The 'F84 family's code-protection disable sequence: load configuration,
// step to the configuration word, commands 1 and 7 around a cycle.
constexpr BulkEraseProcedure k84ChipErase{
    .name = "code-protection disable",
    .beforeCycle = kSetupCommands,
    .afterCycle = kSetupCommands,
    .fromConfigMemory = true,
};

// 001001 erases at once (TERA 6 ms): from configuration memory it takes
// program memory, the configuration word and the ID locations, whatever the
// protection; 001011 then takes data memory. The ID locations can only be
// programmed (bits cleared), and nothing else erases them, so writing program
// memory takes them too: a file's IDs can always be written, and the passes
// write back the ones it leaves alone.
// The 62xA's and the 629 family's erases, which run at once on their arming
// command and differ only in how long they take.
constexpr BulkEraseProcedure ImmediateProgramErase(std::int32_t waitMs) {
  return BulkEraseProcedure{
      .name = "bulk erase command",
      .beforeCycle = kArmProgramErase,
      .afterCycle = {},
      .beginsCycle = false,
      .waitMs = waitMs,
      .fromConfigMemory = true,
  };
}
constexpr BulkEraseProcedure ImmediateChipErase(std::int32_t waitMs) {
  BulkEraseProcedure erase = ImmediateProgramErase(waitMs);
  erase.name = "bulk erase from configuration memory";
  erase.dataCommands = kArmDataErase;
  erase.dataWaitMs = waitMs;
  return erase;
}
constexpr BulkEraseProcedure k62xAProgramErase = ImmediateProgramErase(6);
constexpr BulkEraseProcedure k62xAChipErase = ImmediateChipErase(6);

// 001001 arms, 001000 begins, the host waits tprog3 (2 ms) and ends it; a
// protected chip refuses it. Chip erase (011111) is timed inside (8 ms) and
// clears everything, the ID locations from configuration memory.
constexpr BulkEraseProcedure k87_88ProgramErase{
    .name = "bulk erase command",
    .beforeCycle = kArmProgramErase,
    .afterCycle = kEndCommand,
    .waitMs = 2,
    .hostTimed = true,
};
constexpr BulkEraseProcedure k87_88ChipErase{
    .name = "chip erase",
    .beforeCycle = kChipEraseCommand,
    .afterCycle = {},
    .beginsCycle = false,
    .waitMs = 8,
    .fromConfigMemory = true,
};

// 001001 erases at once (TERA, 8 ms at most): program memory with the
// OSCCAL word and the band-gap bits, the configuration word, and from
// configuration memory the ID locations, which, as on the 62xA, nothing else
// can set back to ones. 001011 then takes data memory.
constexpr BulkEraseProcedure k629ProgramErase = ImmediateProgramErase(8);
constexpr BulkEraseProcedure k629ChipErase = ImmediateChipErase(8);

// 001001 arms, 001000 runs it, timed inside (8 ms at most): program memory
// only, refused by a protected chip. The chip erase (011111, 8 ms) is the
// only way to turn CP and CPD off.
constexpr BulkEraseProcedure k87xAProgramErase{
    .name = "bulk erase command",
    .beforeCycle = kArmProgramErase,
    .afterCycle = {},
    .waitMs = 8,
};

constexpr std::array k84EepromCycles = {WriteCycle{Command::BeginProgramming, 12}};
constexpr std::array k62xAEepromCycles = {WriteCycle{Command::BeginProgramming, 6}};
// The byte is erased (001000), then written (011000), each ended by the host.
constexpr std::array k87_88EepromCycles = {
    WriteCycle{Command::BeginProgramming, 2, Command::EndProgramming},
    WriteCycle{Command::BeginProgrammingOnly, 2, Command::EndProgramming}};

constexpr std::array k629EepromCycles = {WriteCycle{Command::BeginProgramming, 6}};
constexpr std::array k87xAEepromCycles = {WriteCycle{Command::BeginProgramming, 8}};
constexpr std::array<std::uint32_t, 1> k84ChecksumMasks = {0x3FFF};
constexpr std::array<std::uint32_t, 1> k62xAChecksumMasks = {0x21FF};
constexpr std::array<std::uint32_t, 2> k87_88ChecksumMasks = {0x3FFF, 0x0003};
constexpr std::array<std::uint32_t, 1> k629ChecksumMasks = {0x01FF};
constexpr std::array<std::uint32_t, 1> k87xAChecksumMasks = {0x2FCF};

// The 'F84 parts: one word per erase/program cycle, given 12 ms, the time the
// dialog has always allowed.
constexpr ChipFamily k84Family{
    .name = "PIC16F84",
    .entry = EntryOrder::VddFirst,
    .programCycle = {Command::BeginProgramming, 12},
    .writeErases = true,
    .latchWords = 1,
    .eepromCycles = k84EepromCycles,
    .configCycle = {Command::BeginProgramming, 12},
    .chipErase = &k84ChipErase,
    .revisionMask = kDeviceIdRevisionMask,
    .checksumMasks = k84ChecksumMasks,
};

// Program-only cycles after a bulk erase, timed inside: TPROG 4 ms, TDPROG
// 6 ms. VPP first: the only entry that works on every configuration.
constexpr ChipFamily k62xAFamily{
    .name = "PIC16F627A",
    .entry = EntryOrder::VppFirst,
    .programCycle = {Command::BeginProgramming, 4},
    .writeErases = false,
    .latchWords = 1,
    .eepromCycles = k62xAEepromCycles,
    .configCycle = {Command::BeginProgramming, 4},
    .chipErase = &k62xAChipErase,
    .revisionMask = 0x1F,
    .checksumMasks = k62xAChecksumMasks,
};

// Four words per program-only cycle (011000), timed by the host (tprog1:
// 1 ms at 4.5 V and up, 2 ms at any supply) and ended with 010111.
constexpr ChipFamily k87_88Family{
    .name = "PIC16F87",
    .entry = EntryOrder::VddThenVppAtOnce,
    .programCycle = {Command::BeginProgrammingOnly, 2, Command::EndProgramming},
    .writeErases = false,
    .latchWords = 4,
    .eepromCycles = k87_88EepromCycles,
    .configCycle = {Command::BeginProgrammingOnly, 2, Command::EndProgramming},
    .idErase = WriteCycle{Command::BeginProgramming, 2, Command::EndProgramming},
    .idsAsOneGroup = true,
    .chipErase = &k87_88ChipErase,
    .revisionMask = 0x0F,
    .config2Fields = k87_88Config2Fields,
    .config2Implemented = 0x0003,
    .checksumMasks = k87_88ChecksumMasks,
};

// Program-only writes after a bulk erase. A program word takes the host-timed
// cycle (011000, TPROG2 2 ms, ended by 001010), quicker than the internally
// timed one (TPROG1 2.5 ms at most, given 3 ms); the configuration word and
// the ID locations take the internally timed one, EEPROM bytes 6 ms. VPP first:
// a chip set for its internal oscillator with GP3 as an input runs its own
// program from power-up and never enters otherwise.
constexpr ChipFamily k629Family{
    .name = "PIC12F629",
    .entry = EntryOrder::VppFirst,
    .programCycle = {Command::BeginProgrammingOnly, 2, Command::EndProgrammingShortCycle},
    .writeErases = false,
    .latchWords = 1,
    .eepromCycles = k629EepromCycles,
    .configCycle = {Command::BeginProgramming, 3},
    .chipErase = &k629ChipErase,
    .revisionMask = 0x1F,
    .checksumMasks = k629ChecksumMasks,
};

// Eight words per write, the block PC<12:3>: 001000 erases and programs all
// eight (tprog2, 8 ms), 011000 programs only (tprog1, 1 ms, ended by 010111),
// each from every latch slot. After a bulk erase the program-only write is
// used: slots the file leaves out stay at 0x3FFF and leave their words blank.
// The configuration word and the ID locations take 001000, since the bulk
// erase of program memory leaves them as they were; the IDs are one latch
// group. Either entry order works; VDD first as on the 'F84.
constexpr ChipFamily k87xAFamily{
    .name = "PIC16F877A",
    .entry = EntryOrder::VddFirst,
    .programCycle = {Command::BeginProgrammingOnly, 1, Command::EndProgramming},
    .writeErases = false,
    .latchWords = 8,
    .eepromCycles = k87xAEepromCycles,
    .configCycle = {Command::BeginProgramming, 8},
    .idsAsOneGroup = true,
    .chipErase = &k87_88ChipErase,
    .revisionMask = 0x0F,
    .checksumMasks = k87xAChecksumMasks,
};

}  // namespace

const BulkEraseProcedure kBulkEraseCommand{"bulk erase command", kCommandBefore, {}};
const BulkEraseProcedure kBulkEraseBySetupCommands{"commands 1 and 7", kSetupCommands,
                                                   kSetupCommands};

namespace {

// One row stands for the 'F84 and the 'F84A: the 'A answers 0x0560 at 0x2006
// and has its own bulk erase command; the 'F84 reads 0 there.
// The 'F84A's program-only cycle (011000), 4 ms at most.
constexpr WriteCycle k84AProgramOnly{Command::BeginProgrammingOnly, 4};

const std::array<ChipDescription, 16> kChips = {{
    {"PIC16F84/84A", "16f84", 1024, 64, 0x0560, kFlashLayout, &kBulkEraseCommand,
     &kBulkEraseBySetupCommands, 0, &k84Family, k84AProgramOnly},
    // Its address counter selects with its low 9 bits: word 512 is word 0 again.
    {"PIC16F83", "16f83", 512, 64, std::nullopt, kFlashLayout, &kBulkEraseBySetupCommands,
     &kBulkEraseBySetupCommands, 0, &k84Family},
    {"PIC16C84", "16c84", 1024, 64, std::nullopt, kEepromLayout, &kBulkEraseBySetupCommands,
     &kBulkEraseBySetupCommands, 0, &k84Family},
    {"PIC16F627A", "16f627a", 1024, 128, 0x1040, k62xALayout, &k62xAProgramErase,
     &k62xAProgramErase, 0, &k62xAFamily},
    {"PIC16F628A", "16f628a", 2048, 128, 0x1060, k62xALayout, &k62xAProgramErase,
     &k62xAProgramErase, 0, &k62xAFamily},
    {"PIC16F648A", "16f648a", 4096, 256, 0x1100, k62xALayout, &k62xAProgramErase,
     &k62xAProgramErase, 0, &k62xAFamily},
    {"PIC16F87", "16f87", 4096, 256, 0x0720, k87_88Layout, &k87_88ProgramErase, &k87_88ProgramErase,
     0, &k87_88Family},
    {"PIC16F88", "16f88", 4096, 256, 0x0760, k87_88Layout, &k87_88ProgramErase, &k87_88ProgramErase,
     0, &k87_88Family},
    // The last program word holds the factory's OSCCAL value.
    {"PIC12F629", "12f629", 1024, 128, 0x0F80, k629Layout, &k629ProgramErase, &k629ProgramErase, 1,
     &k629Family},
    {"PIC12F675", "12f675", 1024, 128, 0x0FC0, k629Layout, &k629ProgramErase, &k629ProgramErase, 1,
     &k629Family},
    {"PIC16F630", "16f630", 1024, 128, 0x10C0, k629Layout, &k629ProgramErase, &k629ProgramErase, 1,
     &k629Family},
    {"PIC16F676", "16f676", 1024, 128, 0x10E0, k629Layout, &k629ProgramErase, &k629ProgramErase, 1,
     &k629Family},
    {"PIC16F873A", "16f873a", 4096, 128, 0x0E40, k87xA4KLayout, &k87xAProgramErase,
     &k87xAProgramErase, 0, &k87xAFamily},
    {"PIC16F874A", "16f874a", 4096, 128, 0x0E60, k87xA4KLayout, &k87xAProgramErase,
     &k87xAProgramErase, 0, &k87xAFamily},
    {"PIC16F876A", "16f876a", 8192, 256, 0x0E00, k87xA8KLayout, &k87xAProgramErase,
     &k87xAProgramErase, 0, &k87xAFamily},
    {"PIC16F877A", "16f877a", 8192, 256, 0x0E20, k87xA8KLayout, &k87xAProgramErase,
     &k87xAProgramErase, 0, &k87xAFamily},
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

bool AnswersDeviceId(const ChipDescription& chip, std::uint32_t deviceIdRead) {
  return chip.deviceId && (deviceIdRead & ~chip.family->revisionMask) == *chip.deviceId;
}

const BulkEraseProcedure& BulkEraseFor(const ChipDescription& chip, std::uint32_t deviceIdRead) {
  return AnswersDeviceId(chip, deviceIdRead) ? *chip.erase : *chip.eraseWithoutId;
}

ChipSpace SpaceOf(const ChipDescription& chip) {
  return ChipSpace{chip.programWords, chip.eepromBytes, chip.name,
                   chip.family->HasSecondConfigWord()};
}

const ChipDescription* ChipWithDeviceId(std::uint32_t deviceIdRead) {
  for (const ChipDescription& chip : kChips) {
    if (AnswersDeviceId(chip, deviceIdRead)) {
      return &chip;
    }
  }
  return nullptr;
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
