#pragma once

#include <string>

#include "device/chip_table.h"
#include "hexfile/chip_image.h"

namespace vestra {

// What `vestra-cli info` prints about a chip that was read: its device ID, its
// configuration word decoded in the chip's layout, whether it is protected,
// how many program words are used, its ID locations and the data EEPROM
// bytes that are not blank. One fact a line, "name: value".
std::string ChipInfoText(const ChipImage& chip, const ChipDescription& description);

}  // namespace vestra
