#pragma once

#include <optional>
#include <string>

#include "device/port.h"
#include "device/port_connector.h"
#include "device/port_lines.h"
#include "device/process_end_guard.h"

namespace vestra {

inline constexpr const char* kDefaultPortDevice = "/dev/parport0";

// The first parallel port through the Linux ppdev driver. Constructing it
// opens the device and claims the port exclusively; destroying it releases
// the port. The data register keeps its value across a release, so the lines
// stay where the job left them; and after the process has gone, too, which is
// why the port is registered with the guard while it is claimed.
class PpdevPort final : public Port, public IdleOnEnd {
 public:
  // Throws FailureMessage naming the device, the system's reason and the way out.
  // `idleValue` is the data register with every switch off on the board wired
  // to the port (kLinesIdle on the classic board).
  PpdevPort(std::string device, ProcessEndGuard& guard, std::uint8_t idleValue = kLinesIdle);
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;
  // One ioctl on the open descriptor: the data register to the adapter's
  // idle value.
  void SetLinesIdleNow() noexcept override;

 private:
  [[noreturn]] void FailAccess(const char* what, int error) const;

  std::string device_;
  std::uint8_t idleValue_;
  int fd_ = -1;
  std::optional<ProcessEndGuard::Registration> registration_;
};

// The message for a device that could not be opened, by the system's error.
std::string PpdevOpenFailureMessage(const std::string& device, int error);

class PpdevPortConnector final : public PortConnector {
 public:
  PpdevPortConnector(std::string device, ProcessEndGuard& guard,
                     std::uint8_t idleValue = kLinesIdle)
      : device_(std::move(device)), guard_(guard), idleValue_(idleValue) {}
  std::unique_ptr<Port> Connect() override {
    return std::make_unique<PpdevPort>(device_, guard_, idleValue_);
  }

 private:
  std::string device_;
  ProcessEndGuard& guard_;
  std::uint8_t idleValue_;
};

}  // namespace vestra
