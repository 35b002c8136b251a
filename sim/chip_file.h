#pragma once

#include <string>

#include "sim/chip_file_format.h"

namespace vestra {

// Reads the simulated chip kept in `path`. A file that does not exist yet is a
// chip of `modelIfNew` as it leaves the factory (blank, with its calibration). Throws
// FailureMessage when the file cannot be read or is damaged, naming the file (and the line).
SavedChip LoadChipFile(const std::string& path, PicModel modelIfNew);

// Writes the chip to `path` whole or not at all: the text goes to a temporary
// file in the same folder, which then replaces `path` in one rename, so that a
// crash or a full disk leaves the previous file as it was. Throws
// FailureMessage naming the file and the system's reason.
void SaveChipFile(const std::string& path, const SavedChip& chip);

}  // namespace vestra
