#include "device/checksum.h"

#include <algorithm>

namespace vestra {

namespace {
constexpr std::uint32_t kNibble = 0x0F;
constexpr int kNibbleBits = 4;
constexpr std::uint32_t kSixteenBits = 0xFFFF;
}  // namespace

std::uint16_t Checksum(const ChecksumRule& rule, std::span<const std::uint32_t> program,
                       std::span<const std::uint32_t> configWords,
                       std::span<const std::uint32_t> ids, bool codeProtected) {
  std::uint32_t sum = 0;
  const std::size_t counted = std::min(configWords.size(), rule.configMasks.size());
  for (std::size_t n = 0; n < counted; ++n) {
    sum += configWords[n] & rule.configMasks[n];
  }
  if (codeProtected) {
    // The code is unreadable, so the IDs stand in for it.
    std::uint32_t idNibbles = 0;
    for (const std::uint32_t id : ids) {
      idNibbles = (idNibbles << kNibbleBits) | (id & kNibble);
    }
    sum += idNibbles;
  } else {
    const std::size_t words = std::min(program.size(), rule.summedWords);
    for (std::size_t address = 0; address < words; ++address) {
      sum += program[address];
    }
  }
  return static_cast<std::uint16_t>(sum & kSixteenBits);
}

}  // namespace vestra
