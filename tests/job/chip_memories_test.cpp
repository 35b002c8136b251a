// What the memory window and `vestra-cli show` and `verify --all` build on:
// cells of a small image, configuration fields, and the differences between
// a file and a chip.
#include <gtest/gtest.h>

#include "device/chip_table.h"
#include "job/chip_memories.h"
#include "job/config_word_description.h"
#include "job/image_differences.h"

namespace vestra {
namespace {

// A file as an assembler writes one: three words, two IDs, a configuration
// word and two EEPROM bytes.
ChipImage SmallFile() {
  ChipImage image;
  image.program[0] = 0x1683;
  image.program[1] = 0x0186;
  image.program[5] = 0x2805;
  image.ids[0] = 0x0001;
  image.ids[1] = 0x3FFF;
  image.config = 0x3FF1;
  image.eeprom[0] = 0x48;
  image.eeprom[63] = 0xFF;
  return image;
}

TEST(ChipMemoriesTest, CellsAddressesAndUsedRangesOfASmallImage) {
  const ChipImage image = SmallFile();
  const ChipDescription& f83 = *FindChip("16f83");
  EXPECT_EQ(CellCount(Memory::Program, f83), 512u);
  EXPECT_EQ(CellCount(Memory::IdLocations, f83), 4u);
  EXPECT_EQ(CellAddress(Memory::IdLocations, 2), 0x2002u);
  EXPECT_EQ(CellAddress(Memory::Config, 0), 0x2007u);
  EXPECT_EQ(CellAddress(Memory::Eeprom, 9), 9u);

  // Blank: the erased value, or a cell the file does not set.
  EXPECT_FALSE(IsBlankCell(image, Memory::Program, 0));
  EXPECT_TRUE(IsBlankCell(image, Memory::Program, 2));
  EXPECT_TRUE(IsBlankCell(image, Memory::IdLocations, 1));
  EXPECT_TRUE(IsBlankCell(image, Memory::IdLocations, 2));
  EXPECT_FALSE(CellValue(image, Memory::IdLocations, 2).has_value());
  EXPECT_TRUE(IsBlankCell(image, Memory::Eeprom, 63));
  EXPECT_EQ(CellValue(image, Memory::Eeprom, 0), 0x48u);

  const auto ranges = UsedRanges(image, Memory::Program, f83);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].first, 0u);
  EXPECT_EQ(ranges[0].last, 1u);
  EXPECT_EQ(ranges[1].first, 5u);
  EXPECT_EQ(ranges[1].last, 5u);
}

TEST(ChipMemoriesTest, OnlyPrintableBytesShowAsThemselves) {
  const std::pair<std::optional<std::uint32_t>, char> cases[] = {
      {0x48, 'H'}, {0x20, ' '}, {0x7E, '~'}, {0x1B, '.'},  // ESC never reaches a terminal
      {0x7F, '.'}, {0x80, '.'}, {0xFF, '.'}, {std::nullopt, '.'},
  };
  for (const auto& [byte, shown] : cases) {
    EXPECT_EQ(ShownCharacter(byte), shown) << (byte ? *byte : 0x100);
  }
}

TEST(ChipMemoriesTest, ConfigurationWordDecodedFieldByFieldInEachChipsLayout) {
  struct Case {
    const char* chip;
    std::uint32_t word;
    // Each field as "NAME high-low bits: meaning".
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"16f84",
       0x3FF1,
       {"CP 13-4 1111111111: code protection off", "PWRTE 3-3 0: power-up timer on",
        "WDTE 2-2 0: watchdog off", "FOSC 1-0 01: XT oscillator"}},
      // One cleared protection bit protects the whole memory.
      {"16f83",
       0x3BFE,
       {"CP 13-4 1110111111: code protection on", "PWRTE 3-3 1: power-up timer off",
        "WDTE 2-2 1: watchdog on", "FOSC 1-0 10: HS oscillator"}},
      // The 'C84: bit 4 alone protects, and the timer runs when bit 3 is set.
      {"16c84",
       0x001F,
       {"CP 4-4 1: code protection off", "PWRTE 3-3 1: power-up timer on",
        "WDTE 2-2 1: watchdog on", "FOSC 1-0 11: RC oscillator"}},
      {"16c84",
       0x0000,
       {"CP 4-4 0: code protection on", "PWRTE 3-3 0: power-up timer off",
        "WDTE 2-2 0: watchdog off", "FOSC 1-0 00: LP oscillator"}},
      // FOSC2 at bit 4 joins FOSC1:0 as one value; bits 3 and 2 are not its own.
      {"16f628a",
       0x3F18,
       {"CP 13-13 1: code protection off", "CPD 8-8 1: data EEPROM protection off",
        "LVP 7-7 0: low-voltage programming off, RB4 is I/O", "BOREN 6-6 0: brown-out reset off",
        "MCLRE 5-5 0: MCLR pin is I/O", "PWRTE 3-3 1: power-up timer off",
        "WDTE 2-2 0: watchdog off", "FOSC 4-0 100: internal oscillator, RA6 and RA7 I/O"}},
      {"16f88",
       0x0D97,
       {"CP 13-13 0: code protection on", "CCPMX 12-12 0: CCP1 on RB3",
        "DEBUG 11-11 1: in-circuit debugger off", "WRT 10-9 10: flash writes off 0000-00FF",
        "CPD 8-8 1: data EEPROM protection off",
        "LVP 7-7 1: low-voltage programming on, RB3 is PGM", "BOREN 6-6 0: brown-out reset off",
        "MCLRE 5-5 0: MCLR pin is I/O", "PWRTEN 3-3 0: power-up timer on",
        "WDTEN 2-2 1: watchdog on", "FOSC 4-0 111: RC oscillator, CLKOUT on RA6"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    for (const ConfigFieldValue& field : DecodeConfigWord(c.word, FindChip(c.chip)->config)) {
      fields.push_back(std::string(field.name) + " " + std::to_string(field.highBit) + "-" +
                       std::to_string(field.lowBit) + " " + field.bits + ": " + field.meaning);
    }
    EXPECT_EQ(fields, c.fields) << c.chip << " " << std::hex << c.word;
  }
}

TEST(ImageDifferencesTest, CountsPerMemoryAndStepsToTheNextAndPrevious) {
  const ChipDescription& chip = DefaultChip();
  const ChipImage file = SmallFile();
  ChipImage read = file;
  read.program[1] = 0x0187;
  read.program[5] = 0x3FFF;
  read.program[700] = 0x0000;  // a word the file leaves blank
  read.ids[2] = 0x1234;        // not set in the file: not compared
  read.ids[1] = 0x0000;
  read.config = 0x0001;  // code protection on: differs in the implemented bits
  read.eeprom[0] = 0x48;
  read.eeprom[63] = 0x00;

  const ImageDifferences differences = CompareImages(file, read, chip);
  EXPECT_EQ(differences.Count(Memory::Program), 3u);
  EXPECT_EQ(differences.Count(Memory::IdLocations), 1u);
  EXPECT_EQ(differences.Count(Memory::Config), 1u);
  EXPECT_EQ(differences.Count(Memory::Eeprom), 1u);
  ASSERT_EQ(differences.List().size(), 6u);
  const Difference& first = differences.List()[0];
  EXPECT_EQ(first.index, 1u);
  EXPECT_EQ(first.file, 0x0186u);
  EXPECT_EQ(first.chip, 0x0187u);
  EXPECT_TRUE(differences.Differs(Memory::Program, 700));
  EXPECT_FALSE(differences.Differs(Memory::Program, 0));

  // From a cell, in List() order and across memories; nothing past the ends.
  EXPECT_EQ(differences.Next(Memory::Program, 0), 0u);
  EXPECT_EQ(differences.Next(Memory::Program, 1), 1u);
  EXPECT_EQ(differences.Next(Memory::Program, 700), 3u);
  EXPECT_EQ(differences.Next(Memory::Eeprom, 63), std::nullopt);
  EXPECT_EQ(differences.Previous(Memory::Program, 1), std::nullopt);
  EXPECT_EQ(differences.Previous(Memory::IdLocations, 0), 2u);
  EXPECT_EQ(differences.Previous(Memory::Eeprom, 10), 4u);

  // The 'C84 implements the low five bits only: the rest never differ.
  ChipImage c84File;
  c84File.config = 0x3FFF;
  ChipImage c84Read;
  c84Read.config = 0x001F;
  EXPECT_TRUE(CompareImages(c84File, c84Read, *FindChip("16c84")).Empty());
  EXPECT_TRUE(CompareImages(file, file, chip).Empty());
}

}  // namespace
}  // namespace vestra
