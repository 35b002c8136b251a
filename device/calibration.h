#pragma once

#include <cstdint>
#include <optional>

namespace vestra {

inline constexpr const char* kCalibrationLost = "Oscillator calibration lost";

// How a job treats the factory calibration of a chip that has one (the
// OSCCAL word at the end of program memory, the band-gap bits of the
// configuration word). By default both are read before any erase and written
// back after it.
struct CalibrationChoice {
  // The OSCCAL word to write whatever the chip holds: the value printed on
  // the chip's label or measured, for a chip whose own word is lost.
  std::optional<std::uint32_t> osccal;
  // Go on when the chip's OSCCAL word is already lost, without one.
  bool lostAccepted = false;
  // A file that sets the OSCCAL word has its word written, not the chip's.
  bool fileWins = false;
};

// What a job read before its erase and what it wrote back.
struct KeptCalibration {
  std::uint32_t osccalRead = 0;
  // The configuration word's calibration bits, in place.
  std::uint32_t bandGapBits = 0;
  // Nothing where the calibration was lost and the user went on without it.
  std::optional<std::uint32_t> osccalWritten;
};

// A chip's OSCCAL word is a RETLW with the calibration as its literal;
// anything else means an erase has taken it.
bool IsOsccalWord(std::uint32_t word);

// The OSCCAL word to write back after an erase: the given one, the file's
// where the file is to win, the chip's own, or, where the user accepts the
// loss, the file's if any. Throws FailureMessage(kCalibrationLost) when the
// chip's word is lost and nothing replaces it: the chip is then not erased.
std::optional<std::uint32_t> ChooseOsccal(const CalibrationChoice& choice, std::uint32_t read,
                                          std::optional<std::uint32_t> fromFile);

}  // namespace vestra
