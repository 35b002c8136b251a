#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/calibration.h"
#include "device/chip_table.h"
#include "job/chip_choice.h"

namespace vestra {

// What a job takes from the front end beyond the dialog's own settings: the
// chip in the socket, and the extensions, each off unless the person turned
// it on.
struct JobOptions {
  const ChipDescription* chip = &DefaultChip();
  // Whether the job reads the device ID to find or check the chip.
  ChipChoice chipChoice = ChipChoice::Given;
  // Raw configuration words that replace the settings' and the file's.
  std::optional<std::uint32_t> config;
  std::optional<std::uint32_t> config2;
  // Read the whole file: ID locations, configuration word and data EEPROM
  // besides program memory, and INHX32's address records; program and verify
  // all of it. Off: the file may hold program words only.
  bool wholeFile = false;
  // With a file that sets a configuration word: the settings' word is the one
  // programmed all the same (and a note says so).
  bool settingsOverFileConfig = false;
  // Erase program memory once, then write only the words the file uses.
  bool onlyUsedWords = false;
  // How the erasing jobs keep a calibrated chip's calibration (always kept
  // unless one of these says otherwise).
  CalibrationChoice calibration;
};

}  // namespace vestra
