#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/chip_table.h"

namespace vestra {

// What a job did to the chip, for the line a front end may show once it has
// completed.
struct JobSummary {
  std::size_t wordsWritten = 0;
  std::size_t wordsVerified = 0;
  // Words found blank after an erase; an erase happened when this is set.
  std::optional<std::size_t> wordsBlank;
  std::optional<std::uint32_t> configWordWritten;
  // How the chip reads that word.
  ConfigLayout configLayout;
  // The chip found by its device ID, when the job looked for it.
  std::string detectedChip;
  // ID locations and EEPROM bytes written from the file.
  std::size_t idsWritten = 0;
  std::size_t eepromBytesWritten = 0;
  // The file a chip was read into.
  std::optional<std::string> readInto;
  // What the person should know although nothing failed.
  std::vector<std::string> notes;
  // The configuration word the file set, when it was the one programmed.
  std::optional<std::uint32_t> fileConfigWord;
  // From the start of the job to its end, on the job's millisecond clock.
  std::uint32_t elapsedMs = 0;
};

// One line, without a line end, for example "Programmed 1024 words, verified
// 1024 words, configuration word 0x3FF9 (XT oscillator, watchdog off,
// power-up timer off, code protection off) in 27.9 s".
std::string SummaryLine(const JobSummary& summary);

}  // namespace vestra
