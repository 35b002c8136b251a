#pragma once

#include <cstdint>
#include <string>

namespace vestra {

// "0x01A3": upper-case hex with at least `digits` digits.
std::string HexValue(std::uint32_t value, int digits = 4);

}  // namespace vestra
