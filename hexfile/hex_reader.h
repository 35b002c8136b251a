#pragma once

#include <cstdint>
#include <span>

#include "hexfile/char_source.h"
#include "hexfile/input_format.h"
#include "hexfile/line_counting_source.h"

namespace vestra {

inline constexpr const char* kExpectedColonMessage = "Expected ':' in file";
inline constexpr const char* kHexDigitExpectedMessage = "Hex digit expected in file";
inline constexpr const char* kUnexpectedEofMessage = "Unexpected EOF in file";
inline constexpr const char* kChecksumErrorMessage = "Checksum error in file";
inline constexpr const char* kImpossibleAddressMessage = "Impossible address in file";

// Reads Intel-hex records from a text stream into program words until the
// end-of-file record (type 1). One reader reads one file once.
//
// Each record is read field by field and its words are stored as they come,
// before its checksum is tested; the first fault throws FailureMessage with
// one of the five texts above and leaves the words stored so far in place.
// The failure's detail names the line of the file and what was wrong there
// (the sum a bad record adds up to, the address out of range, the character
// found), and says so when the fault is the one a file in the other layout
// gives.
// Nothing after the end-of-file record's line end is read.
class HexReader {
 public:
  HexReader(CharSource& stream, InputFormat format) : stream_(stream), format_(format) {}

  // Stores every data word at its word address in words. An index not below
  // the limit is an impossible address; the limit used is the smaller of limit
  // and the number of words (a negative limit counts as 0), so nothing outside
  // words is ever written. Words are stored as read (0 to 0xFFFF).
  void ReadHexFile(std::span<std::uint32_t> words, int limit);

  // Two bytes, the first one high: 0 to 0xFFFF.
  std::uint32_t ReadHexWord();
  // Two digits, the first one high: 0 to 255. Adds the byte to the record sum.
  std::uint32_t ReadHexByte();
  // One of "0" to "9" or upper-case "A" to "F": 0 to 15.
  std::uint32_t ReadHexDigit();

 private:
  LineCountingSource stream_;
  InputFormat format_;
  // The line the current record began on.
  int recordLine_ = 1;
  // Sum of the current record's bytes from the count to the checksum; only its
  // low 8 bits are tested.
  std::uint32_t recordSum_ = 0;
};

// Reads one file with a fresh reader.
void ReadHexFile(CharSource& stream, std::span<std::uint32_t> words, int limit, InputFormat format);

}  // namespace vestra
