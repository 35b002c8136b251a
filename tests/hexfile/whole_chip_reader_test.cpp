// The whole-chip reading beside the program-words one: every memory a file
// can set, in both layouts, and INHX32's address records.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/failure_message.h"
#include "hexfile/hex_reader.h"
#include "hexfile/string_source.h"
#include "hexfile/text_source.h"

namespace vestra {
namespace {

constexpr InputFormat k8 = InputFormat::Inh8m;
constexpr InputFormat k16 = InputFormat::Inh16m;

// One record with its checksum: the test writes the fields, not the sums.
std::string Record(unsigned address, unsigned type, const std::vector<unsigned>& bytes,
                   std::optional<unsigned> count = std::nullopt) {
  const unsigned n = count.value_or(static_cast<unsigned>(bytes.size()));
  unsigned sum = n + (address >> 8) + (address & 0xFF) + type;
  char text[16];
  std::snprintf(text, sizeof text, ":%02X%04X%02X", n, address, type);
  std::string line = text;
  for (unsigned byte : bytes) {
    std::snprintf(text, sizeof text, "%02X", byte);
    line += text;
    sum += byte;
  }
  std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + text;
}

// INH16M counts words.
std::string Record16(unsigned address, unsigned type, const std::vector<unsigned>& bytes) {
  return Record(address, type, bytes, static_cast<unsigned>(bytes.size() / 2));
}

const std::string kEnd = ":00000001FF\n";
// The words 0x2805 and 0x3FF9 as each layout writes them.
const std::vector<unsigned> kWord8 = {0x05, 0x28};
const std::vector<unsigned> kWord16 = {0x28, 0x05};
const std::vector<unsigned> kConfig8 = {0xF9, 0x3F};
const std::vector<unsigned> kConfig16 = {0x3F, 0xF9};

struct Outcome {
  ChipImage image;
  std::string failure;
  std::string detail;
};

Outcome Read(const std::string& text, InputFormat format, ChipSpace space = {}) {
  StringSource bytes(text);
  TextSource chars(bytes);
  Outcome outcome;
  try {
    ReadWholeChip(chars, outcome.image, space, format);
  } catch (const FailureMessage& failure) {
    outcome.failure = failure.Text();
    outcome.detail = failure.Detail();
  }
  return outcome;
}

TEST(WholeChipReaderTest, EachMemoryInBothLayouts) {
  struct Case {
    const char* name;
    std::string text;
    InputFormat format;
    void (*check)(const ChipImage&);
  };
  const Case cases[] = {
      {"program word, INH8M", Record(0x0010, 0, kWord8) + kEnd, k8,
       [](const ChipImage& i) { EXPECT_EQ(i.program[8], 0x2805u); }},
      {"program word, INH16M", Record16(0x0008, 0, kWord16) + kEnd, k16,
       [](const ChipImage& i) { EXPECT_EQ(i.program[8], 0x2805u); }},
      {"configuration word, INH8M byte 0x400E", Record(0x400E, 0, kConfig8) + kEnd, k8,
       [](const ChipImage& i) { EXPECT_EQ(i.config, 0x3FF9u); }},
      {"configuration word, INH16M word 0x2007", Record16(0x2007, 0, kConfig16) + kEnd, k16,
       [](const ChipImage& i) { EXPECT_EQ(i.config, 0x3FF9u); }},
      {"ID locations, INH8M", Record(0x4000, 0, {1, 0, 2, 0, 3, 0, 4, 0}) + kEnd, k8,
       [](const ChipImage& i) {
         for (unsigned n = 0; n < 4; ++n) {
           EXPECT_EQ(i.ids[n], n + 1);
         }
       }},
      {"one ID location, INH16M", Record16(0x2002, 0, {0x00, 0x07}) + kEnd, k16,
       [](const ChipImage& i) {
         EXPECT_FALSE(i.ids[0]);
         EXPECT_EQ(i.ids[2], 7u);
         EXPECT_TRUE(i.AnyIdSet());
       }},
      {"EEPROM, INH8M byte 0x4200 + 2n, low byte",
       Record(0x4204, 0, {0x5A, 0x00, 0xA5, 0x00}) + kEnd, k8,
       [](const ChipImage& i) {
         EXPECT_FALSE(i.eeprom[1]);
         EXPECT_EQ(i.eeprom[2], 0x5Au);
         EXPECT_EQ(i.eeprom[3], 0xA5u);
       }},
      {"EEPROM, INH16M word 0x2100 + n, high half ignored",
       Record16(0x213F, 0, {0x12, 0x34}) + kEnd, k16,
       [](const ChipImage& i) { EXPECT_EQ(i.eeprom[63], 0x34u); }},
      {"INHX32: upper address 0 first, then the reset vector at word 0",
       Record(0, 4, {0, 0}) + Record(0, 0, kWord8) + kEnd, k8,
       [](const ChipImage& i) {
         EXPECT_EQ(i.program[0], 0x2805u);
         EXPECT_EQ(i.program[1], kBlankWord) << "the address record is not data";
       }},
      {"INHX32 without code at word 0: the address record stores nothing",
       Record(0, 4, {0, 0}) + Record(0x0010, 0, kWord8) + kEnd, k8,
       [](const ChipImage& i) { EXPECT_EQ(i.program[0], kBlankWord); }},
      {"INHX32 in INH16M: one word of upper address",
       Record16(0, 4, {0, 0}) + Record16(0x2007, 0, kConfig16) + kEnd, k16,
       [](const ChipImage& i) { EXPECT_EQ(i.config, 0x3FF9u); }},
      {"start-address and segment records carry nothing a chip keeps",
       Record(0, 2, {0, 0}) + Record(0, 3, {0x12, 0x34, 0x56, 0x78}) +
           Record(0, 5, {0x12, 0x34, 0x56, 0x78}) + kEnd,
       k8,
       [](const ChipImage& i) {
         EXPECT_EQ(i.program[0], kBlankWord);
         EXPECT_EQ(i.program[1], kBlankWord);
       }},
      {"nothing but program memory set: the rest is marked unset", Record(0, 0, kWord8) + kEnd, k8,
       [](const ChipImage& i) {
         EXPECT_FALSE(i.config);
         EXPECT_FALSE(i.AnyIdSet());
         EXPECT_FALSE(i.AnyEepromSet());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Read(c.text, c.format);
    EXPECT_EQ(outcome.failure, "") << outcome.detail;
    c.check(outcome.image);
  }
}

TEST(WholeChipReaderTest, AddressesInNoMemoryOfTheChipAreImpossible) {
  struct Case {
    const char* name;
    std::string text;
    InputFormat format;
    ChipSpace space;
    std::string detail;
  };
  const ChipSpace f84;
  const ChipSpace f83{512, 64};
  const Case cases[] = {
      {"EEPROM byte 64", Record16(0x2140, 0, {0, 1}) + kEnd, k16, f84,
       "at line 1: word address 0x2140 is in none of the chip's memories (program "
       "0x0000-0x03FF, IDs 0x2000-0x2003, configuration 0x2007, EEPROM 0x2100-0x213F)"},
      {"between the IDs and the configuration word", Record(0x4008, 0, {0, 0}) + kEnd, k8, f84,
       "at line 1: word address 0x2004 is in none of the chip's memories (program "
       "0x0000-0x03FF, IDs 0x2000-0x2003, configuration 0x2007, EEPROM 0x2100-0x213F)"},
      {"word 1024", Record(0x0800, 0, kWord8) + kEnd, k8, f84,
       "at line 1: word address 0x0400 is in none of the chip's memories (program "
       "0x0000-0x03FF, IDs 0x2000-0x2003, configuration 0x2007, EEPROM 0x2100-0x213F)"},
      {"word 512 of a 512-word chip", Record16(0x0200, 0, kWord16) + kEnd, k16, f83,
       "at line 1: word address 0x0200 is in none of the chip's memories (program "
       "0x0000-0x01FF, IDs 0x2000-0x2003, configuration 0x2007, EEPROM 0x2100-0x213F)"},
      {"INHX32 upper address not 0", Record(0, 4, {0, 1}) + Record(0, 0, kWord8) + kEnd, k8, f84,
       "at line 1: extended address 0x0001 puts the records that follow above the chip's "
       "memories"},
      {"segment address not 0", Record(0, 2, {0x10, 0}) + kEnd, k8, f84,
       "at line 1: extended address 0x1000 puts the records that follow above the chip's "
       "memories"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Read(c.text, c.format, c.space);
    EXPECT_EQ(outcome.failure, "Impossible address in file");
    EXPECT_EQ(outcome.detail, c.detail);
  }
}

TEST(WholeChipReaderTest, TheOtherFailuresAreThoseOfTheProgramWordsReading) {
  EXPECT_EQ(Read(":0200000", k8).failure, "Unexpected EOF in file");
  EXPECT_EQ(Read(":02400E00F93F79\n" + kEnd, k8).failure, "Checksum error in file");
  EXPECT_EQ(Read(":02400e00F93F78\n" + kEnd, k8).failure, "Hex digit expected in file");
  EXPECT_EQ(Read(Record(0, 0, kWord8), k8).failure, "Expected ':' in file");
}

TEST(ProgramWordsReaderTest, RecordsForTheOtherMemoriesAreRefusedAndNamed) {
  struct Case {
    std::string text;
    InputFormat format;
    std::string named;
  };
  const Case cases[] = {
      {Record(0x400E, 0, kConfig8) + kEnd, k8, "it is the configuration word"},
      {Record16(0x2000, 0, {0, 1}) + kEnd, k16, "it is an ID location"},
      {Record(0x4200, 0, {0x5A, 0}) + kEnd, k8, "it is data EEPROM"},
  };
  for (const Case& c : cases) {
    StringSource bytes(c.text);
    TextSource chars(bytes);
    ProgramImage image;
    image.fill(kBlankWord);
    try {
      ReadHexFile(chars, image, 1024, c.format);
      ADD_FAILURE() << c.named;
    } catch (const RecordBeyondProgramMemory& failure) {
      EXPECT_EQ(failure.Text(), "Impossible address in file");
      EXPECT_TRUE(failure.Detail().ends_with(c.named)) << failure.Detail();
    }
  }
  // A word past program memory that no other memory takes is the plain failure.
  StringSource bytes(Record(0x0800, 0, kWord8) + kEnd);
  TextSource chars(bytes);
  ProgramImage image;
  try {
    ReadHexFile(chars, image, 1024, k8);
  } catch (const RecordBeyondProgramMemory&) {
    ADD_FAILURE() << "word 0x0400 is in no other memory";
  } catch (const FailureMessage& failure) {
    EXPECT_EQ(failure.Text(), "Impossible address in file");
  }
}

}  // namespace
}  // namespace vestra
