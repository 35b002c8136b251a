#include "device/port_connector.h"

#include <utility>

namespace vestra {

namespace {

class BorrowedPort final : public Port {
 public:
  explicit BorrowedPort(Port& port) : port_(port) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    port_.PortOut(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override { return port_.PortIn(address); }
  void Annotate(std::string_view note) override { port_.Annotate(note); }

 private:
  Port& port_;
};

// The lines of a port this object holds: the port is claimed for as long as
// the lines live.
struct HeldPort {
  std::unique_ptr<Port> held;
};

class ClaimedPortLines final : private HeldPort, public PortLines {
 public:
  ClaimedPortLines(std::unique_ptr<Port> claimed, Clock& clock, LineShadow& shadow)
      : HeldPort{std::move(claimed)}, PortLines(*held, clock, shadow) {}
};

}  // namespace

std::unique_ptr<FrameLink> PortConnector::ConnectLink(Clock& clock, LineShadow& shadow) {
  return std::make_unique<ClaimedPortLines>(Connect(), clock, shadow);
}

std::unique_ptr<Port> BorrowedPortConnector::Connect() {
  return std::make_unique<BorrowedPort>(port_);
}

}  // namespace vestra
