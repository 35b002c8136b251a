#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "base/failure_message.h"
#include "hexfile/char_source.h"
#include "hexfile/chip_image.h"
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
  // A word for an ID location, the configuration word or data EEPROM is an
  // impossible address here too, thrown as RecordBeyondProgramMemory. With a
  // `chipName`, the limit is that chip's size and the detail says so.
  void ReadHexFile(std::span<std::uint32_t> words, int limit, const char* chipName = nullptr);

  // The whole chip: program words below the chip's size, the ID locations
  // (0x2000-0x2003), the configuration word (0x2007) and data EEPROM (0x2100 +
  // n, the low byte), each marked as set in the image. Any other address is
  // impossible. INHX32's extended-address records (types 2 and 4) must say 0,
  // or the address is impossible; they and the start-address records (3 and
  // 5) are never stored as data. Program words are stored as read. A program
  // word beyond the chip's size names the chip, where `space` does.
  void ReadWholeChip(ChipImage& image, const ChipSpace& space);

  // Two bytes, the first one high: 0 to 0xFFFF.
  std::uint32_t ReadHexWord();
  // Two digits, the first one high: 0 to 255. Adds the byte to the record sum.
  std::uint32_t ReadHexByte();
  // One of "0" to "9" or upper-case "A" to "F": 0 to 15.
  std::uint32_t ReadHexDigit();

 private:
  // Stores one word that the record gives.
  using Cell = std::function<void(std::uint32_t word)>;
  // Where the word at a word address goes; throws the impossible-address
  // failure when it goes nowhere. Asked before the word's digits are read.
  using Placement = std::function<Cell(std::size_t wordAddress)>;
  enum class RecordTypes {
    AllData,  // every type but the end record carries data
    Inhx32,   // types 2 to 5 are address records
  };
  void ReadRecords(RecordTypes types, const Placement& place);

  LineCountingSource stream_;
  InputFormat format_;
  // The line the current record began on.
  int recordLine_ = 1;
  // Sum of the current record's bytes from the count to the checksum; only its
  // low 8 bits are tested.
  std::uint32_t recordSum_ = 0;
};

// The impossible address of the program-words reading that the whole-chip
// reading would take: a record for an ID location, the configuration word or
// data EEPROM.
class RecordBeyondProgramMemory : public FailureMessage {
 public:
  using FailureMessage::FailureMessage;
};

// Which of the memories beyond program memory a word address of a file is,
// as words for a person ("the configuration word"); nullptr for none.
const char* WholeChipMemoryAt(std::size_t wordAddress);

// Reads one file with a fresh reader.
void ReadHexFile(CharSource& stream, std::span<std::uint32_t> words, int limit, InputFormat format,
                 const char* chipName = nullptr);
void ReadWholeChip(CharSource& stream, ChipImage& image, const ChipSpace& space,
                   InputFormat format);

}  // namespace vestra
