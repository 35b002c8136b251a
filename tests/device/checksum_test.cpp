#include "device/checksum.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "base/hex_value.h"
#include "device/chip_table.h"

namespace vestra {
namespace {

constexpr std::uint32_t kBlank = 0x3FFF;
constexpr std::uint32_t kSample = 0x25E6;

// The masks each family's checksum uses, and the figures the chip makers'
// programming documents print for a blank part and for one with 0x25E6 at the
// first and the last summed word, both unprotected.
struct PublishedSum {
  const char* part;
  std::size_t programWords;
  std::size_t summedWords;
  std::vector<std::uint32_t> masks;
  std::uint16_t blank;
  std::uint16_t sample;
};

TEST(Checksum, MatchesThePublishedFiguresOfEveryFamily) {
  const std::vector<PublishedSum> table = {
      {"16F83", 512, 512, {0x3FFF}, 0x3DFF, 0x09CD},
      {"16F84A", 1024, 1024, {0x3FFF}, 0x3BFF, 0x07CD},
      {"16F627A", 1024, 1024, {0x21FF}, 0x1DFF, 0xE9CD},
      {"16F628A", 2048, 2048, {0x21FF}, 0x19FF, 0xE5CD},
      {"16F648A", 4096, 4096, {0x21FF}, 0x11FF, 0xDDCD},
      // The calibration word at 0x3FF is not summed.
      {"12F675", 1024, 1023, {0x01FF}, 0xBE00, 0x89CE},
      {"16F88", 4096, 4096, {0x3FFF, 0x0003}, 0x3002, 0xFBD0},
      {"16F873A", 4096, 4096, {0x2FCF}, 0x1FCF, 0xEB9D},
      {"16F877A", 8192, 8192, {0x2FCF}, 0x0FCF, 0xDB9D},
  };
  const std::array<std::uint32_t, 4> ids = {kBlank, kBlank, kBlank, kBlank};
  for (const PublishedSum& row : table) {
    SCOPED_TRACE(row.part);
    const ChecksumRule rule{row.summedWords, row.masks};
    std::vector<std::uint32_t> program(row.programWords, kBlank);
    const std::vector<std::uint32_t> config(row.masks.size(), kBlank);
    EXPECT_EQ(HexValue(Checksum(rule, program, config, ids, false)), HexValue(row.blank));
    program.front() = kSample;
    program[row.summedWords - 1] = kSample;
    EXPECT_EQ(HexValue(Checksum(rule, program, config, ids, false)), HexValue(row.sample));
  }
}

TEST(Checksum, EachRowSumsItsBlankPartToThePublishedFigure) {
  const struct {
    const char* row;
    std::uint16_t blank;
  } rows[] = {
      {"16f84", 0x3BFF},   {"16f628a", 0x19FF}, {"16f88", 0x3002},
      {"12f629", 0xBE00},  {"16f676", 0xBE00},  {"16f873a", 0x1FCF},
      {"16f874a", 0x1FCF}, {"16f876a", 0x0FCF}, {"16f877a", 0x0FCF},
  };
  const std::array<std::uint32_t, 4> ids = {kBlank, kBlank, kBlank, kBlank};
  for (const auto& c : rows) {
    SCOPED_TRACE(c.row);
    const ChipDescription& chip = *FindChip(c.row);
    const ChecksumRule rule{chip.programWords - chip.calibrationWords, chip.family->checksumMasks};
    const std::vector<std::uint32_t> program(chip.programWords, kBlank);
    const std::vector<std::uint32_t> config(chip.family->checksumMasks.size(), kBlank);
    EXPECT_EQ(HexValue(Checksum(rule, program, config, ids, false)), HexValue(c.blank));
  }
}

TEST(Checksum, ProtectedSumsTheConfigurationAndTheIdNibbles) {
  // A blank 'F84A protected (bits 13:4 cleared) with blank IDs: 0x000F + 0xFFFF.
  const std::array<std::uint32_t, 1> masks = {0x3FFF};
  const ChecksumRule rule{1024, masks};
  const std::vector<std::uint32_t> program(1024, 0x0000);
  const std::array<std::uint32_t, 1> config = {0x000F};
  EXPECT_EQ(Checksum(rule, program, config,
                     std::array<std::uint32_t, 4>{kBlank, kBlank, kBlank, kBlank}, true),
            0x000E);
  // Only the low nibble of each ID counts, the first ID highest.
  EXPECT_EQ(Checksum(rule, program, config,
                     std::array<std::uint32_t, 4>{0x3FF1, 0x0002, 0x1233, 0x0004}, true),
            0x000F + 0x1234);
}

}  // namespace
}  // namespace vestra
