#pragma once

#include <memory>

#include "device/clock.h"
#include "sim/emulated_pic.h"

namespace vestra {

// The emulation of the family that `options.model` belongs to.
std::unique_ptr<EmulatedPic> MakeEmulatedPic(Clock& clock, PicOptions options);

}  // namespace vestra
