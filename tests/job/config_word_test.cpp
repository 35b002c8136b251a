#include "job/config_word.h"

#include <gtest/gtest.h>

#include "device/chip_table.h"
#include "hexfile/program_image.h"
#include "job/input_file.h"

namespace vestra {
namespace {

TEST(ConfigWordTest, SettingsToConfigurationWordByTheChipsLayout) {
  struct Case {
    const char* chip;
    std::int32_t oscillator, watchdog, powerUp, protection;
    std::uint32_t word;
  };
  const Case cases[] = {
      // The 'F8x parts: bits 13:4 all set when unprotected, PWRTE cleared = timer on.
      {"16f84", 1, 0, 0, 0, 0x3FF9},   // XT, nothing checked
      {"16f84", 1, 1, 1, 0, 0x3FF5},   // XT with both timers
      {"16f84", 2, 0, 0, 1, 0x000A},   // HS, code protection only
      {"16f84", 3, 1, 1, 1, 0x0007},   // RC, everything checked
      {"16f84", 0, 0, 0, 0, 0x3FF8},   // LP
      {"16f83", 1, 0, 0, 0, 0x3FF9},   // same layout
      {"16f84", -1, 0, 0, 0, 0x3FF8},  // no oscillator checked counts as LP
      {"16f84", 1, 2, 5, -1, 0x0005},  // any non-zero value is checked
      // The 'C84: bit 3 set = timer on, bit 4 alone protects, bits 13:5 are 0.
      {"16c84", 0, 0, 0, 0, 0x10},   // LP, nothing checked
      {"16c84", 1, 1, 1, 0, 0x1D},   // XT with both timers
      {"16c84", 1, 0, 0, 0, 0x11},   // XT, nothing checked
      {"16c84", 2, 0, 0, 1, 0x02},   // HS, code protection only
      {"16c84", 3, 1, 1, 1, 0x0F},   // RC, everything checked
      {"16c84", 7, 0, 0, 0, 0x10},   // out of range counts as LP
      {"16c84", 1, 2, 5, -1, 0x0D},  // any non-zero value is checked
      // The 62xA: bits 12:9 read 1, CPD off, LVP off (bit 7 clear), BOREN and
      // MCLRE on; RC is FOSC 111 (RC with CLKOUT); CP is bit 13 alone.
      {"16f628a", 1, 0, 0, 0, 0x3F69},  // XT, nothing checked
      {"16f627a", 0, 0, 0, 0, 0x3F68},  // LP
      {"16f648a", 2, 1, 0, 0, 0x3F6E},  // HS, watchdog
      {"16f628a", 3, 0, 1, 0, 0x3F73},  // RC, power-up timer
      {"16f628a", 1, 0, 0, 1, 0x1F69},  // XT, code protection
      // The 87/88 besides: CCP1 on RB0, debugger and write protection off.
      {"16f88", 1, 0, 0, 0, 0x3F69},
      {"16f87", 3, 1, 1, 1, 0x1F77},   // RC, everything checked
      {"16f88", -1, 0, 0, 0, 0x3F68},  // no oscillator checked counts as LP
  };
  for (const auto& c : cases) {
    DialogFields fields;
    fields.oscillator = c.oscillator;
    fields.watchdogTimer = c.watchdog;
    fields.powerUpTimer = c.powerUp;
    fields.codeProtection = c.protection;
    const ConfigLayout& layout = FindChip(c.chip)->config;
    const std::uint32_t word = ConfigWordFromFields(fields, layout);
    EXPECT_EQ(word, c.word) << c.chip << " " << c.oscillator << c.watchdog << c.powerUp
                            << c.protection;
    // And back: the word shows the boxes that made it (as 0 or 1).
    const DialogFields shown = FieldsFromConfigWord(word, layout);
    EXPECT_EQ(shown.oscillator, c.oscillator >= 1 && c.oscillator <= 3 ? c.oscillator : 0);
    EXPECT_EQ(shown.watchdogTimer, c.watchdog != 0 ? 1 : 0) << c.chip;
    EXPECT_EQ(shown.powerUpTimer, c.powerUp != 0 ? 1 : 0) << c.chip;
    EXPECT_EQ(shown.codeProtection, c.protection != 0 ? 1 : 0) << c.chip;
  }
}

TEST(ConfigWordTest, AnyClearedProtectionBitProtectsAnFx84) {
  const ConfigLayout& f84 = DefaultChip().config;
  EXPECT_FALSE(IsCodeProtected(0x3FF9, f84));
  for (std::uint32_t word : {0x3FE9u, 0x1FF9u, 0x0009u, 0x3EF9u}) {
    EXPECT_TRUE(IsCodeProtected(word, f84)) << std::hex << word;
  }
  // What the older part's word means on the newer: protected.
  EXPECT_TRUE(IsCodeProtected(0x11, f84));
  EXPECT_FALSE(IsCodeProtected(0x11, FindChip("16c84")->config));
}

TEST(ChipTableTest, NamesAndSizes) {
  EXPECT_STREQ(DefaultChip().name, "PIC16F84/84A");
  EXPECT_EQ(FindChip("16f84a"), &DefaultChip());
  EXPECT_EQ(FindChip("PIC16F84/84A"), &DefaultChip());
  EXPECT_EQ(FindChip("16f83")->programWords, 512u);
  EXPECT_EQ(FindChip("16c84")->programWords, 1024u);
  EXPECT_EQ(FindChip("16f877"), nullptr);
  for (const ChipDescription& chip : ChipTable()) {
    EXPECT_LE(chip.eepromBytes, kMaxEepromBytes) << chip.name;
    EXPECT_LE(chip.programWords, kImageWords) << "fits the image";
  }
}

TEST(ConfigWordTest, InputFormatIsInh16mOnlyWhenChosen) {
  for (auto [choice, format] : {std::pair{0, InputFormat::Inh8m},
                                {1, InputFormat::Inh16m},
                                {-1, InputFormat::Inh8m},
                                {2, InputFormat::Inh8m}}) {
    DialogFields fields;
    fields.formatChoice = choice;
    EXPECT_EQ(InputFormatFromFields(fields), format) << choice;
  }
}

TEST(FileNameTest, FirstCharactersCountsCharactersNotBytes) {
  EXPECT_EQ(FirstCharacters(std::string(100, 'a'), 100), std::string(100, 'a'));
  EXPECT_EQ(FirstCharacters(std::string(101, 'a'), 100), std::string(100, 'a'));
  EXPECT_EQ(FirstCharacters("", 100), "");
  // Two-byte characters: never cut in the middle of one.
  std::string cyrillic;
  for (int i = 0; i < 60; ++i) {
    cyrillic += "ж";
  }
  const auto cut = FirstCharacters(cyrillic + "x", 50);
  EXPECT_EQ(cut.size(), 100u);
  EXPECT_EQ(cut, cyrillic.substr(0, 100));
}

}  // namespace
}  // namespace vestra
