#include "adapter/mapped_port.h"

namespace vestra {

void MappedPort::PortOut(std::uint16_t address, std::uint8_t value) {
  if (address != kDataRegister) {
    inner_->PortOut(address, value);
    return;
  }
  const auto unused = static_cast<std::uint8_t>(~(OutputMask(kClassicPins) | OutputMask(pins_)));
  const LineLevels levels = LevelsOfOutput(kClassicPins, value);
  inner_->PortOut(address, static_cast<std::uint8_t>((value & unused) | OutputByte(pins_, levels)));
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
