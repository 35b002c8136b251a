#pragma once

#include <cstdint>

#include "device/chip_table.h"
#include "device/frame_link.h"

namespace vestra {

// What the chip in the socket answered at 0x2006.
struct ChipIdentity {
  // The row the ID names; nullptr for none.
  const ChipDescription* chip = nullptr;
  std::uint32_t deviceIdRead = 0;
  // False for 0x0000 and 0x3FFF: a part without an ID (the older 'F84
  // family), or nothing that entered programming mode.
  bool HasId() const { return deviceIdRead != 0 && deviceIdRead != kBlankWord; }
};

// Reads the device ID, entering first the 'F84 family's way (supply, then
// programming voltage) and, when that finds no known chip, once more with the
// programming voltage first: a 62xA that runs on its internal oscillator with
// MCLR as I/O only answers that way. Leaves programming mode before it
// returns or throws.
ChipIdentity ReadChipIdentity(FrameLink& lines);

}  // namespace vestra
