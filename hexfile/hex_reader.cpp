#include "hexfile/hex_reader.h"

#include <algorithm>
#include <cstddef>

#include "device/failure_message.h"

namespace vestra {

namespace {

constexpr std::uint32_t kEndOfFileRecord = 1;

}  // namespace

void HexReader::ReadHexFile(std::span<std::uint32_t> words, int limit) {
  const std::size_t wordLimit =
      std::min(words.size(), static_cast<std::size_t>(std::max(limit, 0)));
  const bool byteLayout = format_ == InputFormat::Inh8m;
  for (;;) {
    if (stream_.Next() != ':') {
      throw FailureMessage(kExpectedColonMessage);
    }
    recordSum_ = 0;
    std::uint32_t count = ReadHexByte();
    std::uint32_t address = ReadHexWord();
    if (byteLayout) {
      count /= 2;
      address /= 2;
    }
    const std::uint32_t type = ReadHexByte();
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t index = std::size_t{address} + i;
      if (index >= wordLimit) {
        throw FailureMessage(kImpossibleAddressMessage);
      }
      std::uint32_t word = ReadHexWord();
      if (byteLayout) {
        word = (word % 256) * 256 + word / 256;
      }
      words[index] = word;
    }
    ReadHexByte();   // the checksum: it only has to bring the sum to 0
    stream_.Next();  // the line end, whatever it is; the end of the file will do
    if ((recordSum_ & 0xFF) != 0) {
      throw FailureMessage(kChecksumErrorMessage);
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
    throw FailureMessage(kUnexpectedEofMessage);
  }
  if (c >= '0' && c <= '9') {
    return static_cast<std::uint32_t>(c - '0');
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<std::uint32_t>(c - 'A' + 10);
  }
  throw FailureMessage(kHexDigitExpectedMessage);
}

void ReadHexFile(CharSource& stream, std::span<std::uint32_t> words, int limit,
                 InputFormat format) {
  HexReader(stream, format).ReadHexFile(words, limit);
}

}  // namespace vestra
