#pragma once

#include <cstdint>

#include "device/port_lines.h"

namespace vestra {

// Command codes of the chip's serial programming mode.
enum class Command : std::uint8_t {
  LoadConfiguration = 0x00,
  EraseSetup1 = 0x01,
  LoadData = 0x02,
  LoadDataMemory = 0x03,
  ReadData = 0x04,
  ReadDataMemory = 0x05,
  IncrementAddress = 0x06,
  EraseSetup2 = 0x07,
  BeginProgramming = 0x08,
  BulkEraseProgramMemory = 0x09,
  BulkEraseDataMemory = 0x0B,
  // The later families' own codes; what each does depends on the family.
  EndProgramming = 0x17,
  BeginProgrammingOnly = 0x18,
  ChipErase = 0x1F,
};

// Gaps the frames ask for between line changes (see PortLines::Pause).
inline constexpr int kBitPause = 100;
inline constexpr int kCommandPause = 200;

// The chip's serial protocol clocked over the port lines: bits go least
// significant first; a data frame is a start bit, 14 data bits and a stop bit.
// No frame can fail: what comes back is judged by the caller.
class SerialProtocol {
 public:
  explicit SerialProtocol(PortLines& lines) : lines_(lines) {}

  // Any non-zero value is a 1.
  void WriteBit(std::uint32_t bit);
  int ReadBit();
  void SendCommand(Command code);
  void SendCommand(std::uint8_t code);
  // Bits 14 and above are not sent.
  void WriteDataWord(std::uint32_t word);
  // 0x0000 to 0x3FFF.
  std::uint32_t ReadDataWord();

 private:
  PortLines& lines_;
};

}  // namespace vestra
