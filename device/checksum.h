#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vestra {

// What a family's checksum adds up, as the chip maker's tools compute it, so
// that a user can hold our figure against the one their assembler or IDE shows.
struct ChecksumRule {
  // Program words 0 to summedWords - 1 count; a word the chip keeps for its own
  // calibration at the top of memory is left out by stopping below it.
  std::size_t summedWords;
  // The configuration bits that count, one mask per configuration word (the
  // unimplemented and factory bits are masked away).
  std::span<const std::uint32_t> configMasks;
};

// Unprotected: the program words plus the masked configuration words.
// Protected: the masked configuration words plus the low nibbles of the four ID
// locations, the first in the top nibble. Either way only the low 16 bits are
// kept. `configWords` and `ids` hold what the chip holds (or will hold).
std::uint16_t Checksum(const ChecksumRule& rule, std::span<const std::uint32_t> program,
                       std::span<const std::uint32_t> configWords,
                       std::span<const std::uint32_t> ids, bool codeProtected);

}  // namespace vestra
