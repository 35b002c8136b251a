#pragma once

#include <memory>

#include "adapter/ftdi_device.h"

namespace vestra {

// The FtdiDevice that calls libftdi1 on the real USB bus.
std::unique_ptr<FtdiDevice> MakeLibFtdiDevice();

}  // namespace vestra
