#include "adapter/mapped_port.h"

namespace vestra {

namespace {
// The port complements status bit 7 itself: the register reads 0 while BUSY
// (pin 11) is high. The map says what the board does, so the port's own
// inversion is undone before the map is applied.
constexpr std::uint8_t kStatusBusyBit = 0x80;
}  // namespace

std::uint8_t MappedDataRegister(const PinMap& pins, std::uint8_t classicValue) {
  const auto unused = static_cast<std::uint8_t>(~(OutputMask(kClassicPins) | OutputMask(pins)));
  const LineLevels levels = LevelsOfOutput(kClassicPins, classicValue);
  return static_cast<std::uint8_t>((classicValue & unused) | OutputByte(pins, levels));
}

void MappedPort::PortOut(std::uint16_t address, std::uint8_t value) {
  inner_->PortOut(address, address == kDataRegister ? MappedDataRegister(pins_, value) : value);
}

std::uint8_t MappedPort::PortIn(std::uint16_t address) {
  const std::uint8_t value = inner_->PortIn(address);
  if (address != kStatusRegister) {
    return value;
  }
  // The classic board returns the data line complemented.
  const bool high = DataLineHigh(pins_, value ^ kStatusBusyBit);
  return static_cast<std::uint8_t>((value & ~kStatusDataBit) | (high ? 0 : kStatusDataBit));
}

}  // namespace vestra
