#include "device/port_lines.h"

#include "base/failure_message.h"
#include "device/serial_protocol.h"

namespace vestra {

namespace {
// Status bit 6 is the port's ACK input (pin 10) and D0 is pin 2.
constexpr const char* kStuckHighDetail =
    "first reading, data line released: status bit 6 is 1 where it should be 0\n"
    "The status line stays high: no adapter on this port, no power on it, or "
    "something holds the chip's data line (RB7) low.";
constexpr const char* kStuckLowDetail =
    "second reading, data line pulled low by D0: status bit 6 is 0 where it should be 1\n"
    "The status line does not follow D0: check the cable (D0 on pin 2, ACK on pin 10) "
    "and the adapter's supply.";
}  // namespace

void PortLines::WriteLines(std::uint8_t clearMask, std::uint8_t setMask) {
  shadow_.value = (shadow_.value & ~std::uint32_t{clearMask}) | setMask;
  port_.PortOut(kDataRegister, static_cast<std::uint8_t>(shadow_.value & 0xFF));
}

std::uint8_t PortLines::ReadStatus() {
  return port_.PortIn(kStatusRegister);
}

void PortLines::Pause(int /*count*/) {}

void PortLines::WaitMs(std::int32_t ms) {
  if (ms <= 0) {
    return;
  }
  const std::uint32_t start = clock_.timeGetTime();
  // Elapsed time as an unsigned difference stays right when the count wraps.
  while (clock_.timeGetTime() - start < static_cast<std::uint32_t>(ms)) {
  }
}

void PortLines::EnterProgrammingMode(EntryOrder order) {
  if (order == EntryOrder::VppFirst) {
    // The supply goes off first if it was on, so the chip starts from power-up
    // with MCLR already at the programming voltage: it never runs its program.
    WriteLines(kLineVpp, kLineData | kLineClock | kLineSupply);
    WaitMs(kTransitionMs);
    WriteLines(kLineSupply, 0);
    WaitMs(kEntryHoldMs);
    return;
  }
  if (order == EntryOrder::VddThenVppAtOnce) {
    // From everything off, so the supply's rise is a fresh one; the
    // programming voltage follows on the very next write.
    WriteLines(0, kLineData | kLineClock | kLineSupply | kLineVpp);
    WaitMs(kTransitionMs);
    WriteLines(kLineSupply, 0);
    WriteLines(kLineVpp, 0);
    WaitMs(kEntryHoldMs);
    return;
  }
  // Supply first with the programming voltage off; the chip enters its
  // program/verify mode when the voltage rises with clock and data held.
  WriteLines(kLineSupply, kLineData | kLineClock | kLineVpp);
  WaitMs(kTransitionMs);
  WriteLines(kLineVpp, 0);
}

void PortLines::LeaveProgrammingMode() {
  // Programming voltage off before the supply, never the other way round.
  WriteLines(0, kLineData | kLineClock | kLineVpp);
  WaitMs(kTransitionMs);
  WriteLines(0, kLineSupply);
}

void PortLines::CheckHardware() {
  port_.PortOut(kControlRegister, 0x00);
  WriteLines(kLineData | kLineSupply, 0);
  WaitMs(kTransitionMs);
  const std::uint8_t released = ReadStatus();
  WriteLines(0, kLineData);
  // With D0 released the line floats high and reads back as 0; pulled low by
  // D0 it must read as 1. Anything else means no adapter, or no power on it.
  if ((released & kStatusDataBit) != 0) {
    throw FailureMessage(kHardwareFaultMessage, kStuckHighDetail);
  }
  const std::uint8_t pulled = ReadStatus();
  if ((pulled & kStatusDataBit) == 0) {
    throw FailureMessage(kHardwareFaultMessage, kStuckLowDetail);
  }
  LeaveProgrammingMode();
}

void PortLines::SendCode(std::uint8_t code) {
  SerialProtocol(*this).SendCommand(code);
}

void PortLines::WriteDataWord(std::uint32_t word) {
  SerialProtocol(*this).WriteDataWord(word);
}

std::uint32_t PortLines::ReadDataWord() {
  return SerialProtocol(*this).ReadDataWord();
}

void PortLines::PrepareProgrammer(ProgramImage& image) {
  WriteLines(0, kLineData | kLineClock | kLineSupply | kLineVpp);
  CheckHardware();
  image.fill(kBlankWord);
}

}  // namespace vestra
