#pragma once

#include <string>
#include <vector>

#include "device/chip_table.h"
#include "device/frame_link.h"

namespace vestra {

inline constexpr const char* kWrongChipMessage = "Wrong chip in the socket";
inline constexpr const char* kUnknownChipMessage = "Unknown chip in the socket";

// How a job comes by the chip it works on.
enum class ChipChoice {
  // The chosen row, taken on trust: the dialog's job as it has always been.
  Given,
  // The chosen row, refused when the device ID names another chip.
  Checked,
  // The row the device ID names; no ID means one of the older 'F84 parts.
  Detected,
};

// The chip the job works on. Reads the device ID unless `choice` is Given
// (or Checked with a row that has no ID to check); throws FailureMessage for
// an ID no row knows, and for Checked when the ID names another row. A chip
// detected is named in `detected` ("PIC16F628A (device ID 0x1066, revision
// 6)"); what else a person should know goes into `notes`.
const ChipDescription& ChooseChip(FrameLink& lines, ChipChoice choice,
                                  const ChipDescription& chosen, std::vector<std::string>& notes,
                                  std::string& detected);

}  // namespace vestra
