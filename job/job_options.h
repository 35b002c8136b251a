#pragma once

#include "device/chip_table.h"

namespace vestra {

// What a job takes from the front end beyond the dialog's own settings: the
// chip in the socket, and the extensions, each off unless the person turned
// it on.
struct JobOptions {
  const ChipDescription* chip = &DefaultChip();
};

}  // namespace vestra
