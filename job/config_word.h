#pragma once

#include <cstdint>

#include "device/chip_table.h"
#include "hexfile/input_format.h"
#include "job/dialog_fields.h"

namespace vestra {

// The configuration word the settings ask for, laid out as the chip reads it:
// oscillator in bits 1:0, watchdog on in bit 2, and the power-up timer and
// code protection in the chip's own bits and sense. A checked box always means
// the feature is on.
std::uint32_t ConfigWordFromFields(const DialogFields& fields, const ConfigLayout& layout);

// The settings a configuration word stands for, as the dialog's boxes show
// them: oscillator index, watchdog, power-up timer, code protection (0 or 1).
// Only those four fields are set.
DialogFields FieldsFromConfigWord(std::uint32_t word, const ConfigLayout& layout);

// IsCodeProtected(word, layout) lives in device/chip_table.h, included above,
// because the programming passes read the chip's own word with it too.

// INH16M only when its button is checked; INH8M otherwise, also when none is.
InputFormat InputFormatFromFields(const DialogFields& fields);

}  // namespace vestra
