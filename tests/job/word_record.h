#pragma once

#include <cstdint>
#include <string>

#include "base/hex_value.h"

namespace vestra::testing {

// One INH8M data record of a word at a word address.
inline std::string WordRecord(std::uint32_t wordAddress, std::uint32_t word) {
  const std::uint32_t byteAddress = wordAddress * 2;
  const std::uint32_t bytes[] = {2, byteAddress >> 8, byteAddress & 0xFF,
                                 0, word & 0xFF,      word >> 8};
  std::uint32_t sum = 0;
  std::string line = ":";
  for (const std::uint32_t byte : bytes) {
    sum += byte;
    line += HexValue(byte, 2).substr(2);
  }
  return line + HexValue((0x100 - (sum & 0xFF)) & 0xFF, 2).substr(2) + "\n";
}

}  // namespace vestra::testing
