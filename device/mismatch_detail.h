#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/hex_value.h"

namespace vestra {

// The detail of a word that read back wrong, for example
// "at 0x01A3: expected 0x2801, read 0x0000". `expectedLabel` names what the
// first word is ("expected", "wrote"); `digits` fits the memory (4 for program
// words and their addresses, 2 for EEPROM bytes and theirs).
std::string MismatchDetail(std::uint32_t address, std::uint32_t expected, std::uint32_t read,
                           std::string_view expectedLabel = "expected", int digits = 4);

// The words a pass has read so far. A chip that answers every read with the
// same word is telling something about itself rather than about one cell:
// code protection reads 0x0000 everywhere, and an empty socket (or a chip
// without supply, or one still blank) reads 0x3FFF.
class ReadHistory {
 public:
  void Add(std::uint32_t word);
  // The hint for the words read so far, or "" when they show no pattern.
  std::string Hint() const;

 private:
  std::uint64_t count_ = 0;
  std::uint32_t first_ = 0;
  bool allSame_ = true;
};

// The mismatch detail followed by the history's hint on a line of its own.
std::string MismatchDetail(std::uint32_t address, std::uint32_t expected, std::uint32_t read,
                           const ReadHistory& history);

}  // namespace vestra
