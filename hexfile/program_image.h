#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vestra {

// Program memory of the PIC16F84: 1024 words of 14 bits, the size a file is
// read for unless a chip says otherwise.
inline constexpr std::size_t kProgramWords = 1024;
// An erased word: all 14 bits set.
inline constexpr std::uint32_t kBlankWord = 0x3FFF;

// The words the chip should hold, indexed by word address. Words are kept as
// 32-bit values so that a file word above 14 bits survives to the comparison
// and fails there instead of being silently truncated.
// Sized for the largest chip; a pass goes over its own chip's words only.
inline constexpr std::size_t kImageWords = 8192;
using ProgramImage = std::array<std::uint32_t, kImageWords>;

}  // namespace vestra
