#include "hexfile/hex_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "hexfile/hex_reader.h"
#include "hexfile/string_source.h"
#include "hexfile/text_source.h"

namespace vestra {
namespace {

constexpr InputFormat k8 = InputFormat::Inh8m;
constexpr InputFormat k16 = InputFormat::Inh16m;
constexpr const char* kEnd = ":00000001FF\n";

// A little of every memory, with blank cells between and beside the written
// ones: a set ID location or EEPROM byte that holds the blank value, and a
// program word of 0, which is not blank.
ChipImage SmallImage() {
  ChipImage image;
  image.program[0] = 0x2805;
  image.program[2] = 0x0000;
  image.program[3] = 0x1234;
  image.ids[0] = 0x0001;
  image.ids[2] = kBlankWord;
  image.ids[3] = 0x0004;
  image.config = 0x3FF1;
  image.eeprom[0] = 0x5A;
  image.eeprom[1] = kBlankEepromByte;
  image.eeprom[2] = 0x00;
  image.eeprom[63] = 0xA5;
  return image;
}

// Ten words in a row, a gap, one more: records cut at eight words and at the gap.
ChipImage RunImage() {
  ChipImage image;
  for (std::uint32_t i = 0; i < 10; ++i) {
    image.program[i] = 0x100 + i;
  }
  image.program[11] = 0x10B;
  return image;
}

// Every ID location, a blank configuration word (still written) and ten EEPROM
// bytes in a row.
ChipImage BeyondProgramImage() {
  ChipImage image;
  for (std::uint32_t i = 0; i < kIdLocationCount; ++i) {
    image.ids[i] = 0x11 + i;
  }
  image.config = kBlankWord;
  for (std::uint8_t i = 0; i < 10; ++i) {
    image.eeprom[i] = static_cast<std::uint8_t>(0x20 + i);
  }
  return image;
}

// Cells set to their blank values are written all the same: programmed, they
// turn a used chip's cells back to blank.
ChipImage SetButBlankImage() {
  ChipImage image;
  image.ids.fill(kBlankWord);
  image.eeprom.fill(kBlankEepromByte);
  return image;
}

// The last word of a 512-word chip and what lies beyond that chip's memories.
ChipImage SmallChipImage() {
  ChipImage image;
  image.program[511] = 0x0001;
  image.program[512] = 0x0002;
  image.eeprom[0] = 0x11;
  return image;
}

struct WriterCase {
  const char* name;
  ChipImage image;
  InputFormat format;
  std::string text;
  ChipSpace space = {};
};

void PrintTo(const WriterCase& c, std::ostream* os) {
  *os << c.name;
}

const WriterCase kCases[] = {
    {"Inh8mSmallImage", SmallImage(), k8,
     std::string(":020000000528D1\n"
                 ":0400040000003412B2\n"
                 ":024000000100BD\n"
                 ":04400400FF3F040076\n"
                 ":02400E00F13F80\n"
                 ":064200005A00FF0000005F\n"
                 ":02427E00A50099\n") +
         kEnd},
    {"Inh16mSmallImage", SmallImage(), k16,
     std::string(":010000002805D2\n"
                 ":0200020000001234B6\n"
                 ":012000000001DE\n"
                 ":022002003FFF00049A\n"
                 ":012007003FF1A8\n"
                 ":03210000005A00FF000083\n"
                 ":01213F0000A5FA\n") +
         kEnd},
    {"Inh8mRecordsCutAtEightWordsAndGaps", RunImage(), k8,
     std::string(":1000000000010101020103010401050106010701CC\n"
                 ":0400100008010901D9\n"
                 ":020016000B01DC\n") +
         kEnd},
    {"Inh16mRecordsCutAtEightWordsAndGaps", RunImage(), k16,
     std::string(":0800000001000101010201030104010501060107D4\n"
                 ":0200080001080109E3\n"
                 ":01000B00010BE8\n") +
         kEnd},
    {"Inh8mBeyondProgramMemory", BeyondProgramImage(), k8,
     std::string(":0840000011001200130014006E\n"
                 ":02400E00FF3F72\n"
                 ":104200002000210022002300240025002600270092\n"
                 ":044210002800290059\n") +
         kEnd},
    {"Inh16mBeyondProgramMemory", BeyondProgramImage(), k16,
     std::string(":04200000001100120013001492\n"
                 ":012007003FFF9A\n"
                 ":0821000000200021002200230024002500260027BB\n"
                 ":022108000028002984\n") +
         kEnd},
    {"Inh8mBlankImage", ChipImage(), k8, kEnd},
    {"Inh16mBlankImage", ChipImage(), k16, kEnd},
    {"Inh8mCellsSetToBlank", SetButBlankImage(), k8,
     std::string(":08400000FF3FFF3FFF3FFF3FC0\n"
                 ":10420000FF00FF00FF00FF00FF00FF00FF00FF00B6\n"
                 ":10421000FF00FF00FF00FF00FF00FF00FF00FF00A6\n"
                 ":10422000FF00FF00FF00FF00FF00FF00FF00FF0096\n"
                 ":10423000FF00FF00FF00FF00FF00FF00FF00FF0086\n"
                 ":10424000FF00FF00FF00FF00FF00FF00FF00FF0076\n"
                 ":10425000FF00FF00FF00FF00FF00FF00FF00FF0066\n"
                 ":10426000FF00FF00FF00FF00FF00FF00FF00FF0056\n"
                 ":10427000FF00FF00FF00FF00FF00FF00FF00FF0046\n") +
         kEnd},
    {"Inh16mCellsSetToBlank", SetButBlankImage(), k16,
     std::string(":042000003FFF3FFF3FFF3FFFE4\n"
                 ":0821000000FF00FF00FF00FF00FF00FF00FF00FFDF\n"
                 ":0821080000FF00FF00FF00FF00FF00FF00FF00FFD7\n"
                 ":0821100000FF00FF00FF00FF00FF00FF00FF00FFCF\n"
                 ":0821180000FF00FF00FF00FF00FF00FF00FF00FFC7\n"
                 ":0821200000FF00FF00FF00FF00FF00FF00FF00FFBF\n"
                 ":0821280000FF00FF00FF00FF00FF00FF00FF00FFB7\n"
                 ":0821300000FF00FF00FF00FF00FF00FF00FF00FFAF\n"
                 ":0821380000FF00FF00FF00FF00FF00FF00FF00FFA7\n") +
         kEnd},
    {"Inh8mOnlyTheChipsOwnMemories", SmallChipImage(), k8, std::string(":0203FE000100FC\n") + kEnd,
     ChipSpace{512, 0}},
    {"Inh16mOnlyTheChipsOwnMemories", SmallChipImage(), k16,
     std::string(":0101FF000001FE\n") + kEnd, ChipSpace{512, 0}},
};

class HexWriterCaseTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(HexWriterCaseTest, WritesAsTabled) {
  const WriterCase& c = GetParam();
  EXPECT_EQ(HexFileText(c.image, c.space, c.format), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexWriterCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Program memory full of runs of every length, read back by the strict reader
// of the same layout.
TEST(HexWriterTest, ProgramWordsReadBackUnchangedInBothLayouts) {
  ChipImage image;
  for (std::size_t i = 0; i < kProgramWords; ++i) {
    const bool inGap = i % 23 == 0 || i % 7 == 3 || (i >= 300 && i < 420);
    image.program[i] = inGap ? kBlankWord : static_cast<std::uint32_t>((i * 2654435761u) & 0x3FFF);
  }
  image.program[kProgramWords - 1] = 0x0000;

  for (const InputFormat format : {k8, k16}) {
    SCOPED_TRACE(static_cast<int>(format));
    StringSource raw(HexFileText(image, ChipSpace{}, format));
    TextSource text(raw);
    ProgramImage back;
    back.fill(kBlankWord);
    ReadHexFile(text, back, static_cast<int>(kProgramWords), format);
    EXPECT_EQ(back, image.program);
  }
}

TEST(HexWriterTest, ALargerChipsMemoriesAndSecondConfigurationWordReadBack) {
  // 4096 words, 256 EEPROM bytes and a word at 0x2008, as on the 16F87/88.
  const ChipSpace space{4096, 256, nullptr, true};
  ChipImage image;
  image.program[0] = 0x2805;
  image.program[4095] = 0x0123;
  image.ids = {1, 2, 3, 4};
  image.config = 0x3F69;
  image.config2 = 0x3FFC;
  image.eeprom[0] = 0x11;
  image.eeprom[255] = 0x22;
  for (const InputFormat format : {InputFormat::Inh8m, InputFormat::Inh16m}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string written = HexFileText(image, space, format);
    StringSource raw(written);
    TextSource text(raw);
    ChipImage back;
    ReadWholeChip(text, back, space, format);
    EXPECT_EQ(back.program, image.program);
    EXPECT_EQ(back.ids, image.ids);
    EXPECT_EQ(back.config, image.config);
    EXPECT_EQ(back.config2, image.config2);
    EXPECT_EQ(back.eeprom[0], image.eeprom[0]);
    EXPECT_EQ(back.eeprom[255], image.eeprom[255]);

    // A chip with one configuration word has nothing at 0x2008.
    StringSource again(written);
    TextSource text1(again);
    ChipImage one;
    EXPECT_THROW(ReadWholeChip(text1, one, ChipSpace{4096, 256}, format), FailureMessage);
  }
}

}  // namespace
}  // namespace vestra
