#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adapter/ftdi_device.h"
#include "adapter/pin_map.h"
#include "device/port_connector.h"
#include "device/process_end_guard.h"

namespace vestra {

inline constexpr const char* kFtdiPortName = "ftdi";
inline constexpr const char* kFtdiPortPrefix = "ftdi:";
// Where the Debian package installs the rule that lets the person at the
// seat open FTDI devices.
inline constexpr const char* kFtdiUdevRule = "/usr/lib/udev/rules.d/70-vestra-ftdi.rules";

inline constexpr const char* kNoFtdiDevice = "No FTDI device found.";
inline constexpr const char* kSeveralFtdiDevices = "More than one FTDI device is connected.";
inline constexpr const char* kFtdiAccessDenied = "The FTDI device cannot be opened.";

using FtdiDeviceMaker = std::function<std::unique_ptr<FtdiDevice>()>;

// "ftdi" or "ftdi:SERIAL".
bool IsFtdiPort(const std::string& name);

// An FTDI chip on the USB bus: the only one connected, or the one with
// `serial`. It is looked for and opened for each job, and closed after it with
// its pins driving the idle state.
class FtdiPortConnector final : public PortConnector {
 public:
  // Every link it hands out is registered with `guard` while it lives.
  FtdiPortConnector(FtdiDeviceMaker makeDevice, std::string serial, const PinMap& pins,
                    ProcessEndGuard& guard)
      : makeDevice_(std::move(makeDevice)),
        serial_(std::move(serial)),
        pins_(pins),
        guard_(guard) {}

  // The chip has no port registers; jobs use ConnectLink. Throws.
  std::unique_ptr<Port> Connect() override;
  // Throws FailureMessage: no device, several and no serial, no permission
  // (naming the udev rule), busy, or set-up failures.
  std::unique_ptr<FrameLink> ConnectLink(Clock& clock, LineShadow& shadow) override;

 private:
  FtdiDeviceMaker makeDevice_;
  std::string serial_;
  PinMap pins_;
  ProcessEndGuard& guard_;
};

// The devices on the bus, one line each ("ftdi:SERIAL  description"), for a
// listing; a line that says why when there are none or they cannot be read.
std::string FtdiDevicesText(FtdiDevice& device);

}  // namespace vestra
