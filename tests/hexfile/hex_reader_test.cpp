#include "hexfile/hex_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/failure_message.h"
#include "hexfile/program_image.h"
#include "hexfile/string_source.h"
#include "hexfile/text_source.h"

namespace vestra {
namespace {

constexpr InputFormat k8 = InputFormat::Inh8m;
constexpr InputFormat k16 = InputFormat::Inh16m;
constexpr const char* kReadsToEnd = nullptr;

struct ReaderCase {
  const char* name;
  std::string text;
  InputFormat format;
  const char* message;  // kReadsToEnd, or the failure the reading ends with
  // The words the file gives, by word address; every other word must stay blank.
  std::map<int, std::uint32_t> words;
  // The job's image and limit unless a case says otherwise.
  int limit = 1024;
  std::size_t imageWords = kProgramWords;
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

// Every case reads through the text layer into a blank image.
const ReaderCase kCases[] = {
    // Both layouts put the same two words at words 8 and 9.
    {"Inh8mExample",
     ":04001000FF3F052881\n:00000001FF\n",
     k8,
     kReadsToEnd,
     {{8, 0x3FFF}, {9, 0x2805}}},
    {"Inh16mExample",
     ":020008003FFF28058B\n:00000001FF\n",
     k16,
     kReadsToEnd,
     {{8, 0x3FFF}, {9, 0x2805}}},
    {"Inh8mSeveralRecords",
     ":020000003412B8\n:0400200034127856C8\n:00000001FF\n",
     k8,
     kReadsToEnd,
     {{0, 0x1234}, {16, 0x1234}, {17, 0x5678}}},
    {"Inh16mSeveralRecords",
     ":010000001234B9\n:0200100012345678DA\n:00000001FF\n",
     k16,
     kReadsToEnd,
     {{0, 0x1234}, {16, 0x1234}, {17, 0x5678}}},

    // Line ends.
    {"CrLfLineEnds",
     ":04001000FF3F052881\r\n:00000001FF\r\n",
     k8,
     kReadsToEnd,
     {{8, 0x3FFF}, {9, 0x2805}}},
    {"CrLineEnds",
     ":04001000FF3F052881\r:00000001FF\r",
     k8,
     kReadsToEnd,
     {{8, 0x3FFF}, {9, 0x2805}}},
    {"NoLineEndAfterLastRecord",
     ":04001000FF3F052881\n:00000001FF",
     k8,
     kReadsToEnd,
     {{8, 0x3FFF}, {9, 0x2805}}},
    {"CtrlZAfterEndRecord",
     ":020000003412B8\r\n:00000001FF\r\n\x1A",
     k8,
     kReadsToEnd,
     {{0, 0x1234}}},
    {"CtrlZEndsFileInsideRecord",
     ":020000003412\x1A"
     "B8\n:00000001FF\n",
     k8,
     kUnexpectedEofMessage,
     {{0, 0x1234}}},
    {"BlankLineBetweenRecords",
     ":020000003412B8\n\n:00000001FF\n",
     k8,
     kExpectedColonMessage,
     {{0, 0x1234}}},
    {"TabAfterChecksum",
     ":020000003412B8\t\n:00000001FF\n",
     k8,
     kExpectedColonMessage,
     {{0, 0x1234}}},
    {"TwoCrBeforeLf",
     ":020000003412B8\r\r\n:00000001FF\n",
     k8,
     kExpectedColonMessage,
     {{0, 0x1234}}},
    {"ByteOrderMark", "\xEF\xBB\xBF:00000001FF\n", k8, kExpectedColonMessage, {}},

    // Where the file ends.
    {"EmptyFile", "", k8, kExpectedColonMessage, {}},
    {"MissingEndRecord", ":020000003412B8\n", k8, kExpectedColonMessage, {{0, 0x1234}}},
    {"LastRecordOfOtherType",
     ":020000003412B8\n:020000040000FA",
     k8,
     kExpectedColonMessage,
     {{0, 0x0000}}},
    {"EofRightAfterColon", ":", k8, kUnexpectedEofMessage, {}},
    {"EofInsideWord", ":04001000123405", k8, kUnexpectedEofMessage, {{8, 0x3412}}},
    {"EofBeforeChecksum", ":020000003412", k16, kUnexpectedEofMessage, {{0, 0x3412}}},

    // Characters that are not digits.
    {"NoColon", "020000003412B8\n:00000001FF\n", k8, kExpectedColonMessage, {}},
    {"LowerCaseDigits", ":04001000ff3f052881\n:00000001FF\n", k8, kHexDigitExpectedMessage, {}},
    {"LowerCaseChecksum",
     ":0200000034ABb8\n:00000001FF\n",
     k8,
     kHexDigitExpectedMessage,
     {{0, 0xAB34}}},
    {"LetterAfterF", ":0G", k8, kHexDigitExpectedMessage, {}},
    {"NulWhereDigitBelongs", std::string(":0\0", 3), k8, kHexDigitExpectedMessage, {}},
    {"BlankInsideRecord", ":02 000003412B8\n", k8, kHexDigitExpectedMessage, {}},

    // Checksums: the words of a record are stored before its sum is tested.
    {"ChecksumError",
     ":04001000FF3F052880\n:00000001FF\n",
     k8,
     kChecksumErrorMessage,
     {{8, 0x3FFF}, {9, 0x2805}}},
    {"ChecksumErrorInEndRecord",
     ":020000003412B8\n:00000001FE\n",
     k8,
     kChecksumErrorMessage,
     {{0, 0x1234}}},

    // Record types: only type 1 ends the file, and its words count too.
    {"ExtendedAddressRecordIsData",
     ":020000040000FA\n:00000001FF\n",
     k8,
     kReadsToEnd,
     {{0, 0x0000}}},
    {"LaterRecordOverwritesWord",
     ":020000040000FA\n:020000003412B8\n:00000001FF\n",
     k8,
     kReadsToEnd,
     {{0, 0x1234}}},
    {"EndRecordCarriesWords", ":02000001CDAB85\n", k8, kReadsToEnd, {{0, 0xABCD}}},

    // Addresses against the limit of 1024 words.
    {"Inh8mLastWord", ":0207FE003412B3\n:00000001FF\n", k8, kReadsToEnd, {{1023, 0x1234}}},
    {"Inh16mLastWord", ":0103FF001234B7\n:00000001FF\n", k16, kReadsToEnd, {{1023, 0x1234}}},
    {"Inh8mFirstWordPastLimit",
     ":020800003412B0\n:00000001FF\n",
     k8,
     kImpossibleAddressMessage,
     {}},
    {"Inh16mFirstWordPastLimit",
     ":010400001234B5\n:00000001FF\n",
     k16,
     kImpossibleAddressMessage,
     {}},
    {"RecordRunsPastLimit",
     ":0407FE000130023094\n:00000001FF\n",
     k8,
     kImpossibleAddressMessage,
     {{1023, 0x3001}}},
    {"Inh8mConfigurationWord", ":02400E00F13F80\n:00000001FF\n", k8, kImpossibleAddressMessage, {}},
    {"Inh16mConfigurationWord",
     ":012007003FF1A8\n:00000001FF\n",
     k16,
     kImpossibleAddressMessage,
     {}},
    {"Inh8mIdLocations",
     ":084000000100020003000400AE\n:00000001FF\n",
     k8,
     kImpossibleAddressMessage,
     {}},
    {"AddressTestedBeforeDigits", ":02080000", k8, kImpossibleAddressMessage, {}},
    {"CountZeroPastLimit", ":00FFFF0002\n:00000001FF\n", k8, kReadsToEnd, {}},
    {"RecordRunsPastSmallerLimit",
     ":020003001111222295\n:00000001FF\n",
     k16,
     kImpossibleAddressMessage,
     {{3, 0x1111}},
     4},
    {"LimitBeyondImageStopsAtImage",
     ":020007001111222291\n:00000001FF\n",
     k16,
     kImpossibleAddressMessage,
     {{7, 0x1111}},
     1024,
     8},
    {"NegativeLimitRefusesEveryWord",
     ":010000001234B9\n:00000001FF\n",
     k16,
     kImpossibleAddressMessage,
     {},
     -1},
    {"NegativeLimitStillReadsEmptyRecords", ":00FFFF0002\n:00000001FF\n", k16, kReadsToEnd, {}, -1},

    // Halving in INH8M.
    {"OddByteAddress", ":020011003412A7\n:00000001FF\n", k8, kReadsToEnd, {{8, 0x1234}}},
    {"OddCountTakesLastByteAsChecksum",
     ":03000000052800D0\n:00000001FF\n",
     k8,
     kChecksumErrorMessage,
     {{0, 0x2805}}},

    // A file read in the other layout.
    {"Inh16mFileReadAsInh8m",
     ":020008003FFF28058B\n:00000001FF\n",
     k8,
     kChecksumErrorMessage,
     {{4, 0xFF3F}}},
    {"Inh8mFileReadAsInh16m",
     ":0400000001020304F2\n:00000001FF\n",
     k16,
     kHexDigitExpectedMessage,
     {{0, 0x0102}, {1, 0x0304}}},

    // Words are kept whole.
    {"Inh8mWordAboveFourteenBits",
     ":02000000FFFF00\n:00000001FF\n",
     k8,
     kReadsToEnd,
     {{0, 0xFFFF}}},
    {"Inh16mWordAboveFourteenBits",
     ":01000000FFFF01\n:00000001FF\n",
     k16,
     kReadsToEnd,
     {{0, 0xFFFF}}},

    // After the end record nothing counts.
    {"GarbageAfterEndRecord",
     ":020000003412B8\n:00000001FF\nnot hex at all\n",
     k8,
     kReadsToEnd,
     {{0, 0x1234}}},
    {"RecordsAfterEndRecord", ":00000001FF\n:020000003412B8\n:02000000", k8, kReadsToEnd, {}},
};

class HexReaderCaseTest : public ::testing::TestWithParam<ReaderCase> {};

// Guard words on both sides of the image catch a write outside it.
constexpr std::uint32_t kGuard = 0xDEADBEEF;
constexpr std::size_t kGuards = 4;

TEST_P(HexReaderCaseTest, ReadsAsTabled) {
  const ReaderCase& c = GetParam();
  std::vector<std::uint32_t> slots(kGuards + c.imageWords + kGuards, kGuard);
  const auto image = std::span(slots).subspan(kGuards, c.imageWords);
  std::ranges::fill(image, kBlankWord);
  StringSource raw(c.text);
  TextSource text(raw);

  if (c.message == kReadsToEnd) {
    EXPECT_NO_THROW(ReadHexFile(text, image, c.limit, c.format));
  } else {
    try {
      ReadHexFile(text, image, c.limit, c.format);
      ADD_FAILURE() << "read to the end, expected \"" << c.message << "\"";
    } catch (const FailureMessage& failure) {
      EXPECT_EQ(failure.Text(), c.message);
    }
  }

  for (std::size_t address = 0; address < image.size(); ++address) {
    const auto given = c.words.find(static_cast<int>(address));
    const std::uint32_t expected = given == c.words.end() ? kBlankWord : given->second;
    EXPECT_EQ(image[address], expected) << "word " << address;
  }
  for (std::size_t i = 0; i < kGuards; ++i) {
    EXPECT_EQ(slots[i], kGuard) << "guard before the image";
    EXPECT_EQ(slots[kGuards + c.imageWords + i], kGuard) << "guard after the image";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HexReaderCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Hands out a text and fails the test when anything past its first `allowed`
// characters is asked for.
class BoundedSource : public CharSource {
 public:
  BoundedSource(std::string text, std::size_t allowed)
      : text_(std::move(text)), allowed_(allowed) {}
  int Next() override {
    if (position_ >= allowed_) {
      ADD_FAILURE() << "read past character " << allowed_;
    }
    if (position_ >= text_.size()) {
      return kEndOfFile;
    }
    return static_cast<unsigned char>(text_[position_++]);
  }

 private:
  std::string text_;
  std::size_t allowed_;
  std::size_t position_ = 0;
};

// The detail beside a reader failure names the line and what was wrong there.
TEST(HexReaderTest, FailureDetailsNameTheLine) {
  struct Case {
    const char* name;
    std::string text;
    InputFormat format;
    const char* message;
    const char* detail;
  };
  const Case cases[] = {
      {"a bad sum after DOS line ends", ":020000003412B8\r\n:02000000341200\r\n:00000001FF\r\n", k8,
       kChecksumErrorMessage, "at line 2: the record's bytes add up to 0x48, not 0x00"},
      {"a bad sum after lone carriage returns", ":020000003412B8\r:02000000341200\r", k8,
       kChecksumErrorMessage, "at line 2: the record's bytes add up to 0x48, not 0x00"},
      {"a blank line", ":020000003412B8\n\n:00000001FF\n", k8, kExpectedColonMessage,
       "at line 2: found 0x0A"},
      {"no end record", ":020000003412B8\n", k8, kExpectedColonMessage,
       "at line 2: the file ends before its end record"},
      {"the file ends in a record", ":020000003412B8\n:0200", k8, kUnexpectedEofMessage,
       "at line 2: the file ends inside a record"},
      {"lower-case digits", ":020000003412B8\n:04001000ff3f052881\n", k8, kHexDigitExpectedMessage,
       "at line 2: found 'f'; hex digits must be upper-case"},
      {"a line cut short", ":0400100012\n", k8, kHexDigitExpectedMessage,
       "at line 1: the line ends inside the record"},
      {"a word past the chip", ":020000003412B8\n:020800003412B0\n", k8, kImpossibleAddressMessage,
       "at line 2: word address 0x0400; the last word is 0x03FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringSource raw(c.text);
    TextSource text(raw);
    ProgramImage image;
    try {
      ReadHexFile(text, image, 1024, c.format);
      ADD_FAILURE() << "read to the end";
    } catch (const FailureMessage& failure) {
      EXPECT_EQ(failure.Text(), c.message);
      EXPECT_EQ(failure.Detail(), c.detail);
    }
  }
}

TEST(HexReaderTest, ReadsNothingAfterTheEndRecordsLineEnd) {
  const std::string file = ":020000003412B8\n:00000001FF\n";
  BoundedSource stream(file + ":020000003412B8\n", file.size());
  ProgramImage image;
  image.fill(kBlankWord);
  ReadHexFile(stream, image, 1024, k8);
  EXPECT_EQ(image[0], 0x1234u);
}

}  // namespace
}  // namespace vestra
