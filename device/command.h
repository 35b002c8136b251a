#pragma once

#include <cstdint>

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
  // Ends a host-timed program-only cycle on the 12F629 family.
  EndProgrammingShortCycle = 0x0A,
  // The later families' own codes; what each does depends on the family.
  EndProgramming = 0x17,
  BeginProgrammingOnly = 0x18,
  ChipErase = 0x1F,
};

}  // namespace vestra
