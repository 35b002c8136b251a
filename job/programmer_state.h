#pragma once

#include <cstdint>

#include "device/port_lines.h"
#include "hexfile/input_format.h"
#include "hexfile/program_image.h"

namespace vestra {

// The objects that live as long as the process and that every job rebuilds:
// one instance, owned by the application and handed to each job.
struct ProgrammerState {
  ProgramImage programImage{};
  std::uint32_t configWord = 0;
  InputFormat inputFormat = InputFormat::Inh8m;
  LineShadow lineShadow;
};

}  // namespace vestra
