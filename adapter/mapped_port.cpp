#include "adapter/mapped_port.h"

namespace vestra {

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
  const bool high = DataLineHigh(pins_, value);
  return static_cast<std::uint8_t>((value & ~kStatusDataBit) | (high ? 0 : kStatusDataBit));
}

}  // namespace vestra
