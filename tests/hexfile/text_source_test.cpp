#include "hexfile/text_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hexfile/string_source.h"

namespace vestra {
namespace {

constexpr int kEnd = CharSource::kEndOfFile;

// Counts how many raw bytes the text layer takes, to see what it reads ahead.
class CountingSource : public CharSource {
 public:
  explicit CountingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int Next() override {
    ++reads;
    return bytes_.Next();
  }
  int reads = 0;

 private:
  StringSource bytes_;
};

struct TextCase {
  const char* name;
  std::string raw;
  std::vector<int> read;  // what the text layer gives, up to and including the end
  int rawReads;           // raw bytes taken by then (the end counts as one)
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

const TextCase kTextCases[] = {
    {"CrLfReadsAsLf", "A\r\nB", {'A', '\n', 'B', kEnd}, 5},
    {"LoneCrReadsAsItself", "A\rB", {'A', '\r', 'B', kEnd}, 4},
    {"CrAtTheEnd", "A\r", {'A', '\r', kEnd}, 3},
    {"CrCrLf", "\r\r\n", {'\r', '\n', kEnd}, 4},
    {"LfCr", "\n\r", {'\n', '\r', kEnd}, 3},
    {"CtrlZEndsTheFile",
     "A\x1A"
     "B\r\n",
     {'A', kEnd, kEnd},
     2},
    {"CtrlZAfterCr",
     "\r\x1A"
     "B",
     {'\r', kEnd},
     2},
    {"NulAndHighBytesPassThrough", std::string("\0\x80\xFF", 3), {0, 0x80, 0xFF, kEnd}, 4},
    {"EmptyStaysEnded", "", {kEnd, kEnd, kEnd}, 1},
};

class TextSourceTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextSourceTest, Translates) {
  const TextCase& c = GetParam();
  CountingSource raw(c.raw);
  TextSource text(raw);
  std::vector<int> read;
  for (std::size_t i = 0; i < c.read.size(); ++i) {
    read.push_back(text.Next());
  }
  EXPECT_EQ(read, c.read);
  EXPECT_EQ(raw.reads, c.rawReads);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSourceTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TextSourceTest, ReadsAheadOnlyAfterCr) {
  CountingSource raw("AB\rC");
  TextSource text(raw);
  EXPECT_EQ(text.Next(), 'A');
  EXPECT_EQ(raw.reads, 1);
  EXPECT_EQ(text.Next(), 'B');
  EXPECT_EQ(raw.reads, 2);
  EXPECT_EQ(text.Next(), '\r');
  EXPECT_EQ(raw.reads, 4);
  EXPECT_EQ(text.Next(), 'C');
  EXPECT_EQ(raw.reads, 4);
}

}  // namespace
}  // namespace vestra
