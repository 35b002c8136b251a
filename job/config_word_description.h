#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/chip_table.h"

namespace vestra {

// The configuration word in words, read in the chip's own layout, for a person
// checking what went onto the chip: "XT oscillator, watchdog off, power-up
// timer on, code protection off".
std::string DescribeConfigWord(std::uint32_t word, const ConfigLayout& layout);

// One field of a configuration word as the chip reads it.
struct ConfigFieldValue {
  const char* name;  // from the chip table: "CP", "PWRTE"...
  int highBit;       // the bits it spans, 13 and 4 for CP on the 'F84
  int lowBit;
  std::string bits;     // its bits as written, highest first: "1111111111"
  std::string meaning;  // "code protection off"
};

// The word's fields in the layout's order (highest bits first), one for each
// field of the chip table's layout.
std::vector<ConfigFieldValue> DecodeConfigWord(std::uint32_t word, const ConfigLayout& layout);

}  // namespace vestra
