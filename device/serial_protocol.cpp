#include "device/serial_protocol.h"

namespace vestra {

namespace {
constexpr int kCommandBits = 6;
constexpr int kWordBits = 14;
}  // namespace

void SerialProtocol::WriteBit(std::uint32_t bit) {
  // D0 drives the data line through an inverter: cleared sends a 1.
  if (bit != 0) {
    lines_.WriteLines(kLineClock | kLineData, 0);
  } else {
    lines_.WriteLines(kLineClock, kLineData);
  }
  lines_.Pause(kBitPause);
  lines_.WriteLines(0, kLineClock);
  lines_.Pause(kBitPause);
  lines_.WriteLines(0, kLineData);
}

int SerialProtocol::ReadBit() {
  // Release the data line so the chip can drive it, then clock.
  lines_.WriteLines(kLineData | kLineClock, 0);
  lines_.Pause(kBitPause);
  lines_.WriteLines(0, kLineClock);
  const std::uint8_t status = lines_.ReadStatus();
  lines_.Pause(kBitPause);
  // The adapter returns the line complemented.
  return (status & kStatusDataBit) == 0 ? 1 : 0;
}

void SerialProtocol::SendCommand(Command code) {
  SendCommand(static_cast<std::uint8_t>(code));
}

void SerialProtocol::SendCommand(std::uint8_t code) {
  lines_.WriteLines(0, kLineData);
  lines_.Pause(kCommandPause);
  for (int i = 0; i < kCommandBits; ++i) {
    WriteBit(code & (1u << i));
  }
  lines_.WriteLines(kLineData, 0);
  lines_.Pause(kCommandPause);
}

void SerialProtocol::WriteDataWord(std::uint32_t word) {
  WriteBit(0);  // start bit
  for (int i = 0; i < kWordBits; ++i) {
    WriteBit(word & (1u << i));
  }
  WriteBit(0);  // stop bit
}

std::uint32_t SerialProtocol::ReadDataWord() {
  ReadBit();  // start bit, carries nothing
  std::uint32_t word = 0;
  for (int i = 0; i < kWordBits; ++i) {
    if (ReadBit() != 0) {
      word |= 1u << i;
    }
  }
  ReadBit();  // stop bit
  return word;
}

}  // namespace vestra
