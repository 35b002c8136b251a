#pragma once

#include <cstdint>
#include <string>

namespace vestra {

// The configuration word in words, for a person checking what went onto the
// chip: "XT oscillator, watchdog off, power-up timer on, code protection off".
// Read in the layout the job writes: bits 1:0 oscillator (LP, XT, HS, RC),
// bit 2 watchdog (1 = on), bit 3 power-up timer (1 = on), bit 4 code
// protection (0 = on).
std::string DescribeConfigWord(std::uint32_t word);

}  // namespace vestra
