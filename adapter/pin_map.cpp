#include "adapter/pin_map.h"

namespace vestra {

namespace {

std::uint8_t Bit(const PinLine& line) {
  return static_cast<std::uint8_t>(1u << line.bit);
}

std::uint8_t Drive(const PinLine& line, bool high) {
  return high != line.inverted ? Bit(line) : 0;
}

bool Level(const PinLine& line, std::uint8_t byte) {
  return ((byte & Bit(line)) != 0) != line.inverted;
}

}  // namespace

std::uint8_t OutputMask(const PinMap& pins) {
  return static_cast<std::uint8_t>(Bit(pins.dataOut) | Bit(pins.clock) | Bit(pins.supply) |
                                   Bit(pins.vpp));
}

std::uint8_t OutputByte(const PinMap& pins, const LineLevels& levels) {
  return static_cast<std::uint8_t>(
      Drive(pins.dataOut, levels.dataReleased) | Drive(pins.clock, levels.clockHigh) |
      Drive(pins.supply, levels.supplyOn) | Drive(pins.vpp, levels.vppOn));
}

LineLevels LevelsOfOutput(const PinMap& pins, std::uint8_t byte) {
  return LineLevels{Level(pins.dataOut, byte), Level(pins.clock, byte), Level(pins.supply, byte),
                    Level(pins.vpp, byte)};
}

bool DataLineHigh(const PinMap& pins, std::uint8_t input) {
  return Level(pins.dataIn, input);
}

}  // namespace vestra
