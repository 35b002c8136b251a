#include "device/port_connector.h"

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

}  // namespace

std::unique_ptr<Port> BorrowedPortConnector::Connect() {
  return std::make_unique<BorrowedPort>(port_);
}

}  // namespace vestra
