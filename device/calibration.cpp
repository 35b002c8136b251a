#include "device/calibration.h"

#include "base/failure_message.h"
#include "base/hex_value.h"

namespace vestra {

namespace {
// RETLW k: 11 01xx kkkk kkkk.
constexpr std::uint32_t kRetlwMask = 0x3C00;
constexpr std::uint32_t kRetlw = 0x3400;
}  // namespace

bool IsOsccalWord(std::uint32_t word) {
  return (word & kRetlwMask) == kRetlw;
}

std::optional<std::uint32_t> ChooseOsccal(const CalibrationChoice& choice, std::uint32_t read,
                                          std::optional<std::uint32_t> fromFile) {
  if (choice.osccal) {
    return choice.osccal;
  }
  if (choice.fileWins && fromFile) {
    return fromFile;
  }
  if (IsOsccalWord(read)) {
    return read;
  }
  if (choice.lostAccepted) {
    return fromFile;
  }
  throw FailureMessage(
      kCalibrationLost,
      "the OSCCAL word reads " + HexValue(read) +
          ", not a RETLW 0x34xx: an earlier erase took the chip's oscillator calibration, so "
          "nothing was erased. Give vestra-cli --osccal 0x34NN with the value from the chip's "
          "label or a measurement, or --osccal-lost to program it without one");
}

}  // namespace vestra
