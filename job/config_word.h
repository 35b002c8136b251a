#pragma once

#include <cstdint>

#include "hexfile/input_format.h"
#include "job/dialog_fields.h"

namespace vestra {

// The configuration word the settings ask for: bits 1:0 oscillator, bit 2
// watchdog, bit 3 power-up timer, bit 4 code protection (0 = protected).
std::uint32_t ConfigWordFromFields(const DialogFields& fields);

// INH16M only when its button is checked; INH8M otherwise, also when none is.
InputFormat InputFormatFromFields(const DialogFields& fields);

}  // namespace vestra
