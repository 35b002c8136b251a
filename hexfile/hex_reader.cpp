#include "hexfile/hex_reader.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "base/failure_message.h"
#include "base/hex_value.h"

namespace vestra {

namespace {

// Record types. INHX32 adds the address records 2 to 5 to the data (0) and
// end-of-file (1) records of the older layouts.
constexpr std::uint32_t kDataRecord = 0;
constexpr std::uint32_t kEndOfFileRecord = 1;
constexpr std::uint32_t kExtendedSegmentAddressRecord = 2;
constexpr std::uint32_t kExtendedLinearAddressRecord = 4;
constexpr std::uint32_t kStartLinearAddressRecord = 5;

// A record read in the wrong layout is taken to hold twice (INH8M as INH16M)
// or half (INH16M as INH8M) the digits its line has.
constexpr const char* kLineEndsInsideRecord = "the line ends inside the record";
constexpr const char* kLineGoesOnPastRecord = "the line goes on past the record's checksum";
constexpr const char* kLooksLikeInh8m =
    "\nan INH8M file read as INH16M gives this; is the file INH8M?";
constexpr const char* kLooksLikeInh16m =
    "\nan INH16M file read as INH8M gives this; is the file INH16M?";

// A lone CR ends a line as well: the text layer passes one through as itself.
bool IsLineEnd(int c) {
  return c == '\n' || c == '\r';
}

bool IsHexDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A character as a person can read it in a message.
std::string Shown(int c) {
  if (c > ' ' && c < 0x7F) {
    return std::string("'") + static_cast<char>(c) + "'";
  }
  return HexValue(static_cast<std::uint32_t>(c), 2);
}

[[noreturn]] void Fail(const char* text, const std::string& detail) {
  throw FailureMessage(text, detail);
}

// "word address 0x0300; the PIC16F83 has 512 program words".
std::string BeyondTheChip(std::size_t wordAddress, const char* chipName, std::size_t words) {
  return "word address " + HexValue(static_cast<std::uint32_t>(wordAddress), 4) + "; the " +
         chipName + " has " + std::to_string(words) + " program words";
}

// "at line 3: " and what was wrong there.
std::string AtLine(int line, const std::string& what) {
  return "at line " + std::to_string(line) + ": " + what;
}

}  // namespace

const char* WholeChipMemoryAt(std::size_t wordAddress) {
  if (wordAddress >= kIdLocationsAddress && wordAddress < kIdLocationsAddress + kIdLocationCount) {
    return "an ID location";
  }
  if (wordAddress == kConfigWordFileAddress) {
    return "the configuration word";
  }
  if (wordAddress >= kEepromFileAddress && wordAddress < kEepromFileAddress + kMaxEepromBytes) {
    return "data EEPROM";
  }
  return nullptr;
}

void HexReader::ReadHexFile(std::span<std::uint32_t> words, int limit, const char* chipName) {
  const std::size_t wordLimit =
      std::min(words.size(), static_cast<std::size_t>(std::max(limit, 0)));
  // Every record type but the end record is data here, the extended-address
  // records of INHX32 included.
  ReadRecords(RecordTypes::AllData, [&](std::size_t index) -> Cell {
    if (index >= wordLimit) {
      std::string more;
      if (chipName != nullptr) {
        more = BeyondTheChip(index, chipName, wordLimit);
      } else {
        more = "word address " + HexValue(static_cast<std::uint32_t>(index), 4);
        if (wordLimit > 0) {
          more += "; the last word is " + HexValue(static_cast<std::uint32_t>(wordLimit - 1), 4);
        }
      }
      const char* memory = WholeChipMemoryAt(index);
      if (memory != nullptr) {
        throw RecordBeyondProgramMemory(kImpossibleAddressMessage,
                                        AtLine(recordLine_, more + "; it is " + memory));
      }
      Fail(kImpossibleAddressMessage, AtLine(recordLine_, more));
    }
    return [&words, index](std::uint32_t word) { words[index] = word; };
  });
}

void HexReader::ReadWholeChip(ChipImage& image, const ChipSpace& space) {
  const std::size_t programWords = std::min(space.programWords, image.program.size());
  const std::size_t eepromBytes = std::min(space.eepromBytes, image.eeprom.size());
  ReadRecords(RecordTypes::Inhx32, [&](std::size_t index) -> Cell {
    if (index < programWords) {
      return [&image, index](std::uint32_t word) { image.program[index] = word; };
    }
    if (index >= kIdLocationsAddress && index < kIdLocationsAddress + kIdLocationCount) {
      return [&image, index](std::uint32_t word) { image.ids[index - kIdLocationsAddress] = word; };
    }
    if (index == kConfigWordFileAddress) {
      return [&image](std::uint32_t word) { image.config = word; };
    }
    if (index == kConfigWord2FileAddress && space.secondConfigWord) {
      return [&image](std::uint32_t word) { image.config2 = word; };
    }
    if (index >= kEepromFileAddress && index < kEepromFileAddress + eepromBytes) {
      // The byte is the low half of its word; the high half carries nothing.
      return [&image, index](std::uint32_t word) {
        image.eeprom[index - kEepromFileAddress] = static_cast<std::uint8_t>(word & 0xFF);
      };
    }
    if (space.chipName != nullptr && index < kIdLocationsAddress) {
      Fail(kImpossibleAddressMessage,
           AtLine(recordLine_, BeyondTheChip(index, space.chipName, programWords)));
    }
    std::string more = "word address " + HexValue(static_cast<std::uint32_t>(index), 4) +
                       " is in none of the chip's memories (program 0x0000-" +
                       HexValue(static_cast<std::uint32_t>(programWords - 1), 4) +
                       ", IDs 0x2000-0x2003, configuration 0x2007" +
                       (space.secondConfigWord ? "-0x2008" : "");
    if (eepromBytes > 0) {
      more += ", EEPROM 0x2100-" +
              HexValue(static_cast<std::uint32_t>(kEepromFileAddress + eepromBytes - 1), 4);
    }
    Fail(kImpossibleAddressMessage, AtLine(recordLine_, more + ")"));
  });
}

void HexReader::ReadRecords(RecordTypes types, const Placement& place) {
  const bool byteLayout = format_ == InputFormat::Inh8m;
  int lineEnd = '\n';
  for (;;) {
    const int start = stream_.Next();
    if (start != ':') {
      std::string more;
      if (start == CharSource::kEndOfFile) {
        more = "the file ends before its end record";
      } else if (!IsLineEnd(lineEnd) && IsHexDigit(start)) {
        more = std::string(kLineGoesOnPastRecord) + (byteLayout ? kLooksLikeInh16m : "");
      } else {
        more = "found " + Shown(start);
      }
      Fail(kExpectedColonMessage, AtLine(stream_.Line(), more));
    }
    recordLine_ = stream_.Line();
    recordSum_ = 0;
    std::uint32_t count = ReadHexByte();
    std::uint32_t address = ReadHexWord();
    if (byteLayout) {
      count /= 2;
      address /= 2;
    }
    const std::uint32_t type = ReadHexByte();
    const bool data = types == RecordTypes::AllData || type == kDataRecord ||
                      type == kEndOfFileRecord || type > kStartLinearAddressRecord;
    // What an address record says, as the big-endian number it writes.
    std::uint32_t upperAddress = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!data) {
        const std::uint32_t value = ReadHexWord();
        if (i == 0) {
          upperAddress = value;
        }
        continue;
      }
      const std::size_t index = std::size_t{address} + i;
      const Cell store = place(index);
      std::uint32_t word = ReadHexWord();
      if (byteLayout) {
        word = (word % 256) * 256 + word / 256;
      }
      store(word);
    }
    ReadHexByte();             // the checksum: it only has to bring the sum to 0
    lineEnd = stream_.Next();  // the line end, whatever it is; the end of the file will do
    if ((recordSum_ & 0xFF) != 0) {
      std::string more =
          "the record's bytes add up to " + HexValue(recordSum_ & 0xFF, 2) + ", not 0x00";
      if (!IsLineEnd(lineEnd) && lineEnd != CharSource::kEndOfFile) {
        more += "; " + std::string(kLineGoesOnPastRecord) + (byteLayout ? kLooksLikeInh16m : "");
      }
      Fail(kChecksumErrorMessage, AtLine(recordLine_, more));
    }
    // The chip's memories all lie below 0x10000 (bytes or words): an extended
    // address record may only say so. Start-address records carry nothing a
    // chip keeps.
    const bool addressRecord =
        type == kExtendedSegmentAddressRecord || type == kExtendedLinearAddressRecord;
    if (!data && addressRecord && upperAddress != 0) {
      Fail(kImpossibleAddressMessage,
           AtLine(recordLine_, "extended address " + HexValue(upperAddress, 4) +
                                   " puts the records that follow above the chip's memories"));
    }
    if (type == kEndOfFileRecord) {
      return;
    }
  }
}

std::uint32_t HexReader::ReadHexWord() {
  const std::uint32_t high = ReadHexByte();
  return high * 256 + ReadHexByte();
}

std::uint32_t HexReader::ReadHexByte() {
  const std::uint32_t high = ReadHexDigit();
  const std::uint32_t value = high * 16 + ReadHexDigit();
  recordSum_ += value;
  return value;
}

std::uint32_t HexReader::ReadHexDigit() {
  const int c = stream_.Next();
  if (c == CharSource::kEndOfFile) {
    Fail(kUnexpectedEofMessage, AtLine(stream_.Line(), "the file ends inside a record"));
  }
  if (c >= '0' && c <= '9') {
    return static_cast<std::uint32_t>(c - '0');
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<std::uint32_t>(c - 'A' + 10);
  }
  std::string more;
  if (IsLineEnd(c)) {
    more = std::string(kLineEndsInsideRecord) +
           (format_ == InputFormat::Inh16m ? kLooksLikeInh8m : "");
  } else if (c >= 'a' && c <= 'f') {
    more = "found " + Shown(c) + "; hex digits must be upper-case";
  } else {
    more = "found " + Shown(c);
  }
  Fail(kHexDigitExpectedMessage, AtLine(stream_.Line(), more));
}

void ReadHexFile(CharSource& stream, std::span<std::uint32_t> words, int limit, InputFormat format,
                 const char* chipName) {
  HexReader(stream, format).ReadHexFile(words, limit, chipName);
}

void ReadWholeChip(CharSource& stream, ChipImage& image, const ChipSpace& space,
                   InputFormat format) {
  HexReader(stream, format).ReadWholeChip(image, space);
}

}  // namespace vestra
