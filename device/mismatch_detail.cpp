#include "device/mismatch_detail.h"

namespace vestra {

namespace {
constexpr std::uint32_t kProtectedWord = 0x0000;
constexpr std::uint32_t kFloatingWord = 0x3FFF;
}  // namespace

std::string MismatchDetail(std::uint32_t address, std::uint32_t expected, std::uint32_t read,
                           std::string_view expectedLabel, int digits) {
  std::string detail = "at " + HexValue(address, digits) + ": ";
  detail += expectedLabel;
  detail += " " + HexValue(expected, digits) + ", read " + HexValue(read, digits);
  return detail;
}

void ReadHistory::Add(std::uint32_t word) {
  if (count_ == 0) {
    first_ = word;
  } else if (word != first_) {
    allSame_ = false;
  }
  ++count_;
}

std::string ReadHistory::Hint() const {
  if (count_ == 0 || !allSame_) {
    return "";
  }
  if (first_ == kProtectedWord) {
    return "every word read so far is 0x0000: the chip is probably code-protected; ERASE it first";
  }
  if (first_ == kFloatingWord) {
    // The data line floats to all ones when nothing drives it.
    return "every word read so far is 0x3FFF: no chip, no supply on it, or a chip still blank";
  }
  return "";
}

std::string MismatchDetail(std::uint32_t address, std::uint32_t expected, std::uint32_t read,
                           const ReadHistory& history) {
  std::string detail = MismatchDetail(address, expected, read);
  if (const std::string hint = history.Hint(); !hint.empty()) {
    detail += "\n" + hint;
  }
  return detail;
}

}  // namespace vestra
