#pragma once

#include <string>

#include "device/port.h"
#include "device/port_connector.h"

namespace vestra {

inline constexpr const char* kDefaultPortDevice = "/dev/parport0";

// The first parallel port through the Linux ppdev driver. Constructing it
// opens the device and claims the port exclusively; destroying it releases
// the port. The data register keeps its value across a release, so the lines
// stay where the job left them.
class PpdevPort final : public Port {
 public:
  // Throws FailureMessage naming the device, the system's reason and the way out.
  explicit PpdevPort(std::string device);
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;

 private:
  [[noreturn]] void FailAccess(const char* what, int error) const;

  std::string device_;
  int fd_ = -1;
};

// The message for a device that could not be opened, by the system's error.
std::string PpdevOpenFailureMessage(const std::string& device, int error);

class PpdevPortConnector final : public PortConnector {
 public:
  explicit PpdevPortConnector(std::string device) : device_(std::move(device)) {}
  std::unique_ptr<Port> Connect() override { return std::make_unique<PpdevPort>(device_); }

 private:
  std::string device_;
};

}  // namespace vestra
