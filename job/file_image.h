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

// Where an image to be saved came from.
enum class ImageOrigin { File, Chip };

// Writes `image` to the hex file `name` in `format` as READ writes a chip,
// whole or not at all; throws FailureMessage when it cannot. A chip whose
// configuration word protects it answers zeros for its program memory, which
// is left out; a file's program words are its code whatever its
// configuration word says, and are kept.
void SaveImage(const ChipImage& image, const std::string& name, InputFormat format,
               const ChipDescription& chip, ImageOrigin origin);

}  // namespace vestra
