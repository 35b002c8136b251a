#pragma once

#include <cstdint>
#include <string>

#include "device/chip_table.h"

namespace vestra {

// The configuration word in words, read in the chip's own layout, for a person
// checking what went onto the chip: "XT oscillator, watchdog off, power-up
// timer on, code protection off".
std::string DescribeConfigWord(std::uint32_t word, const ConfigLayout& layout);

}  // namespace vestra
