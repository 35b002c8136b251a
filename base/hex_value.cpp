#include "base/hex_value.h"

#include <cstdio>

namespace vestra {

std::string HexValue(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

}  // namespace vestra
