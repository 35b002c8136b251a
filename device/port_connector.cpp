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

// A claim, and the registration that lasts exactly as long: it goes first.
class RegisteredPort final : public Port {
 public:
  RegisteredPort(std::unique_ptr<Port> claimed, ProcessEndGuard::Registration registration)
      : claimed_(std::move(claimed)), registration_(std::move(registration)) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    claimed_->PortOut(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override { return claimed_->PortIn(address); }
  void Annotate(std::string_view note) override { claimed_->Annotate(note); }

 private:
  std::unique_ptr<Port> claimed_;
  ProcessEndGuard::Registration registration_;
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

std::unique_ptr<Port> GuardedPortConnector::Connect() {
  auto claimed = inner_->Connect();
  return std::make_unique<RegisteredPort>(std::move(claimed), guard_.Register(idle_));
}

}  // namespace vestra
