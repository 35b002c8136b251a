// Feeds arbitrary bytes through the text layer into the hex reader and checks
// that it only ever writes the image below its limit, and that it ends either
// after a sound end-of-file record or with one of its five messages.
//
// Every file is also read whole-chip (program words, IDs, configuration word,
// EEPROM, INHX32's address records), for a 1024- and a 512-word chip.
//
// Input: when the first byte is ':', the whole input is the file, read with
// the job's image and limit. Otherwise the first byte picks an image size and
// limit and the rest is the file. Every file is read in both layouts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure_message.h"
#include "hexfile/chip_image.h"
#include "hexfile/hex_reader.h"
#include "hexfile/program_image.h"
#include "hexfile/string_source.h"
#include "hexfile/text_source.h"

namespace {

using vestra::CharSource;
using vestra::InputFormat;

// Cannot come from a file: stored words are 16 bits.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;
constexpr std::size_t kGuards = 8;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_hex_reader: %s\n", what);
    std::abort();
  }
}

// Remembers what the reader took, to judge how it ended.
class RecordingSource : public CharSource {
 public:
  explicit RecordingSource(CharSource& inner) : inner_(inner) {}
  int Next() override {
    last = inner_.Next();
    if (last != kEndOfFile) {
      taken.push_back(static_cast<char>(last));
    }
    return last;
  }
  std::string taken;
  int last = kEndOfFile - 1;  // nothing read yet

 private:
  CharSource& inner_;
};

bool IsHexDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int DigitValue(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// After a normal return the reader has just taken a whole end-of-file record
// and its line end (or met the end of the file in its place).
void CheckEndedOnEndRecord(const RecordingSource& source, InputFormat format) {
  std::string_view record = source.taken;
  if (source.last != CharSource::kEndOfFile) {
    Check(!record.empty(), "returned without reading");
    record.remove_suffix(1);  // the line end
  }
  const std::size_t colon = record.rfind(':');
  Check(colon != std::string_view::npos, "returned without a record");
  record.remove_prefix(colon + 1);
  Check(record.size() % 2 == 0 && record.size() >= 10, "returned on a short record");
  std::vector<unsigned> bytes;
  for (std::size_t i = 0; i < record.size(); i += 2) {
    Check(IsHexDigit(record[i]) && IsHexDigit(record[i + 1]), "returned on a non-hex record");
    bytes.push_back(static_cast<unsigned>(DigitValue(record[i]) * 16 + DigitValue(record[i + 1])));
  }
  const unsigned words = format == InputFormat::Inh8m ? bytes[0] / 2 : bytes[0];
  Check(bytes.size() == 4 + 2 * words + 1, "returned on a record of the wrong length");
  Check(bytes[3] == 1, "returned on a record that is not of type 1");
  unsigned sum = 0;
  for (const unsigned b : bytes) {
    sum += b;
  }
  Check(sum % 256 == 0, "returned on a record with a bad checksum");
}

void CheckFailure(const std::string& text, const RecordingSource& source) {
  const int last = source.last;
  if (text == vestra::kExpectedColonMessage) {
    Check(last != ':', "colon refused");
  } else if (text == vestra::kHexDigitExpectedMessage) {
    Check(last != CharSource::kEndOfFile && !IsHexDigit(last), "hex digit refused");
  } else if (text == vestra::kUnexpectedEofMessage) {
    Check(last == CharSource::kEndOfFile, "end of file reported early");
  } else if (text == vestra::kChecksumErrorMessage || text == vestra::kImpossibleAddressMessage) {
    return;
  } else {
    Check(false, "unknown failure message");
  }
}

void ReadOnce(std::string_view file, InputFormat format, std::size_t imageWords, int limit) {
  std::vector<std::uint32_t> slots(kGuards + imageWords + kGuards, kUntouched);
  const auto image = std::span(slots).subspan(kGuards, imageWords);
  vestra::StringSource raw{std::string(file)};
  vestra::TextSource text(raw);
  RecordingSource source(text);
  try {
    vestra::ReadHexFile(source, image, limit, format);
    CheckEndedOnEndRecord(source, format);
  } catch (const vestra::FailureMessage& failure) {
    CheckFailure(failure.Text(), source);
  }

  const std::size_t writable =
      limit < 0 ? 0 : std::min(imageWords, static_cast<std::size_t>(limit));
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const bool inside = i >= kGuards && i - kGuards < writable;
    if (inside) {
      Check(slots[i] == kUntouched || slots[i] <= 0xFFFF, "stored word wider than 16 bits");
    } else {
      Check(slots[i] == kUntouched, "write outside the image or past the limit");
    }
  }
}

// The whole-chip reading of the same file: it ends like the program-words
// reading, and what it stores fits the cells it stores into: program words
// below the chip's size and 16 bits wide, ID locations and the configuration
// word 16 bits wide (EEPROM cells are bytes by their type).
void ReadWholeChipOnce(std::string_view file, InputFormat format, std::size_t programWords) {
  vestra::ChipImage image;
  vestra::StringSource raw{std::string(file)};
  vestra::TextSource text(raw);
  RecordingSource source(text);
  const vestra::ChipSpace space{programWords, vestra::kMaxEepromBytes};
  try {
    vestra::ReadWholeChip(source, image, space, format);
    // An INHX32 end record is the same type-1 record.
    CheckEndedOnEndRecord(source, format);
  } catch (const vestra::FailureMessage& failure) {
    CheckFailure(failure.Text(), source);
  }
  for (std::size_t i = 0; i < image.program.size(); ++i) {
    if (i >= programWords) {
      Check(image.program[i] == vestra::kBlankWord, "program word stored past the chip's size");
    } else {
      Check(image.program[i] <= 0xFFFF, "program word wider than 16 bits");
    }
  }
  for (const auto& id : image.ids) {
    Check(!id || *id <= 0xFFFF, "ID location wider than 16 bits");
  }
  Check(!image.config || *image.config <= 0xFFFF, "configuration word wider than 16 bits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  std::size_t imageWords = vestra::kProgramWords;
  int limit = static_cast<int>(vestra::kProgramWords);
  if (!file.empty() && file.front() != ':') {
    const unsigned control = data[0];
    const int step = static_cast<int>(control >> 2);  // 0 to 63
    file.remove_prefix(1);
    switch (control & 3) {
      case 0:
        break;
      case 1:  // a limit below the image, or a little above it
        limit = step * 17;
        break;
      case 2:  // a small image with the job's limit
        imageWords = static_cast<std::size_t>(step);
        break;
      default:  // a limit below zero
        limit = step == 63 ? std::numeric_limits<int>::min() : -step - 1;
        break;
    }
  }
  ReadOnce(file, InputFormat::Inh8m, imageWords, limit);
  ReadOnce(file, InputFormat::Inh16m, imageWords, limit);
  // The whole chip, for the two sizes of program memory in the family.
  const std::size_t programWords =
      limit % 2 == 0 ? vestra::kProgramWords : vestra::kProgramWords / 2;
  ReadWholeChipOnce(file, InputFormat::Inh8m, programWords);
  ReadWholeChipOnce(file, InputFormat::Inh16m, programWords);
  return 0;
}
