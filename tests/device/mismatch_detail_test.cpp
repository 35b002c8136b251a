#include "device/mismatch_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vestra {
namespace {

// A hint speaks only for the whole of what was read: one word that breaks the
// pattern, wherever it stands, takes it away.
TEST(MismatchDetailTest, HintsOnlyWhenEveryWordReadSoFarIsTheSame) {
  const std::string protectedHint =
      "every word read so far is 0x0000: the chip is probably code-protected; ERASE it first";
  const std::string floatingHint =
      "every word read so far is 0x3FFF: no chip, no supply on it, or a chip still blank";
  struct Case {
    std::vector<std::uint32_t> reads;
    std::string hint;
  };
  const Case cases[] = {
      {{}, ""},
      {{0x0000}, protectedHint},
      {{0x0000, 0x0000, 0x0000}, protectedHint},
      {{0x3FFF, 0x3FFF}, floatingHint},
      {{0x3FFF, 0x3FFF, 0x0000}, ""},
      {{0x0000, 0x2801, 0x0000}, ""},
      {{0x2801, 0x2801}, ""},
  };
  for (const auto& c : cases) {
    ReadHistory history;
    for (const auto word : c.reads) {
      history.Add(word);
    }
    EXPECT_EQ(history.Hint(), c.hint) << c.reads.size() << " words";
  }
}

TEST(MismatchDetailTest, FitsTheWordWidthOfEachMemory) {
  EXPECT_EQ(MismatchDetail(0x01A3, 0x2801, 0x0000), "at 0x01A3: expected 0x2801, read 0x0000");
  EXPECT_EQ(MismatchDetail(0x12, 0x5A, 0xFF, "wrote", 2), "at 0x12: wrote 0x5A, read 0xFF");
  ReadHistory history;
  history.Add(0x0000);
  EXPECT_EQ(MismatchDetail(0, 0x2801, 0x0000, history),
            "at 0x0000: expected 0x2801, read 0x0000\n" + history.Hint());
}

}  // namespace
}  // namespace vestra
