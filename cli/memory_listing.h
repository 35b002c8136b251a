#pragma once

#include <string>

#include "device/chip_table.h"
#include "hexfile/chip_image.h"
#include "job/image_differences.h"

namespace vestra {

// What `vestra-cli show` prints, as the memory window shows it: the program
// words in use with the instructions they encode (runs of blank words left
// out), the ID locations, the configuration word decoded field by field in
// the chip's layout, the calibration words where the chip has them, and the
// data EEPROM rows in use with their characters. `source` names what was
// read ("file blink.hex", "chip").
std::string MemoryListing(const ChipImage& image, const ChipDescription& chip,
                          const std::string& source);

// What `vestra-cli verify --all` prints: every difference by memory, with its
// address, the file's value and the chip's (and the instructions both encode
// in program memory).
std::string DifferenceListing(const ImageDifferences& differences);

}  // namespace vestra
