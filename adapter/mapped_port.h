#pragma once

#include <memory>

#include "adapter/pin_map.h"
#include "device/port_connector.h"

namespace vestra {

// What the data register holds on a board wired as `pins` where the classic
// board's register would hold `classicValue`.
std::uint8_t MappedDataRegister(const PinMap& pins, std::uint8_t classicValue);

// A parallel port with a board wired other than the classic one. The line
// sequences write the classic board's data register; this moves each line to
// the pin and sense of `pins` on its way out, and brings the data line back
// from its pin into status bit 6 as the classic board returns it (a pin read
// through status bit 7, which the port complements, as the pin is). Bits the map
// does not use keep their values; the other registers pass unchanged. With the
// classic map nothing changes, access for access.
class MappedPort final : public Port {
 public:
  MappedPort(std::unique_ptr<Port> inner, const PinMap& pins)
      : inner_(std::move(inner)), pins_(pins) {}

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;
  void Annotate(std::string_view note) override { inner_->Annotate(note); }

 private:
  std::unique_ptr<Port> inner_;
  PinMap pins_;
};

class MappedPortConnector final : public PortConnector {
 public:
  MappedPortConnector(std::unique_ptr<PortConnector> inner, const PinMap& pins)
      : inner_(std::move(inner)), pins_(pins) {}
  std::unique_ptr<Port> Connect() override {
    return std::make_unique<MappedPort>(inner_->Connect(), pins_);
  }

 private:
  std::unique_ptr<PortConnector> inner_;
  PinMap pins_;
};

}  // namespace vestra
