#pragma once

#include <string>

#include "device/chip_table.h"
#include "hexfile/chip_image.h"
#include "hexfile/input_format.h"

namespace vestra {

// Everything a hex file sets on the chip, read as a whole-chip file in
// `format`, for a look at it; no port is touched. With `wholeFile` false only
// program words are read, as the code-only jobs read them. Throws
// FailureMessage as a job reading the file would.
ChipImage ReadFileImage(const std::string& name, InputFormat format, const ChipDescription& chip,
                        bool wholeFile = true);

// Writes `image` to the hex file `name` in `format` as READ writes a chip,
// whole or not at all, leaving out the program memory of an image whose
// configuration word protects it; throws FailureMessage when it cannot.
void SaveImage(const ChipImage& image, const std::string& name, InputFormat format,
               const ChipDescription& chip);

}  // namespace vestra
