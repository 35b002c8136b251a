#pragma once

#include <cstdint>
#include <optional>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/pic_cell_emulator.h"
#include "sim/write_latches.h"

namespace vestra {

// A PIC16F87 or 16F88 in its high-voltage program/verify mode, as Microchip's
// programming document DS39607B describes it.
//
// Entry: VDD first, then VPP within 250 us (tpu), RB6 and RB7 low on both sides
// of that write. Our clock counts milliseconds, so 250 us cannot be seen: the
// chip takes VPP when the clock reads at most 1 ms more than when VDD came on
// (two writes in a row, as a host that means it does them) and refuses a VPP
// that comes later (a host that waits between the two, as the 'F84 allows).
// VPP first and then VDD also enters: MCLR held at VIHH from power-up keeps the
// chip from running any code, which is what tpu protects against (modelling
// choice). RB3/PGM is ignored under high voltage; low-voltage entry is not
// modelled.
//
// Commands (bits 4:0 decoded, bit 5 free): 00 load configuration (PC to 0x2000;
// the word is discarded), 02 load program word, 03 load data byte, 04 read
// program word, 05 read data byte, 06 increment, 08 begin erase, 18 begin
// programming only, 09 and 0B bulk erase program / data memory (armed; the
// next 08 runs them), 17 end programming, 1F chip erase. Anything else is
// ignored. 08, 18 and the armed erases are timed by the host, which waits and
// then sends 17; 1F is timed inside.
//
// Address map: program memory at PC 0x0000-0x0FFF, repeated at 0x1000-0x1FFF;
// 0x1FFF increments to 0x2000. Configuration memory from 0x2000, 32 cells built
// and repeated above them, 0x3FFF wrapping to 0x2000: IDs 0x2000-0x2003, the
// device ID at 0x2006 (revision in bits 3:0), CONFIG1 at 0x2007, CONFIG2 at
// 0x2008; the other cells read 0x0000. Data EEPROM by the counter's low 8 bits.
//
// Write latches: four program-word latches; 02 fills the one PC<1:0> selects.
// 18 programs the group of four at PC<11:2>, every slot, so a slot not loaded
// since the last write (0x3FFF) leaves its word as it was. In configuration
// memory the group at 0x2000 programs the IDs, and CONFIG1/CONFIG2 are written
// (from their slot) only with PC at 0x2007/0x2008. The latches are 0x3FFF at
// entry, after each write and after 17. Flash words are programmed without an
// erase and can only lose bits, except the configuration words, whose bits may
// return to 1, but not CP and CPD. 08 erases the 32-word row at PC<11:5>, the
// IDs with PC in configuration memory, or, after a data load, the EEPROM byte;
// 18 after a data load writes the byte.
//
// 08 and 18 need a load since entry (1F does not: the published chip erase
// starts right after entry); they act on the memory of the latest load. After a
// begin the chip waits for 17: a further begin before it is ignored.
//
// Erases: 09 + 08 erases program memory and, with PC in configuration memory,
// the IDs; never the configuration words; refused while CP is on. 0B + 08
// erases the EEPROM; refused while CPD is on. 1F erases program memory, both
// configuration words and the EEPROM at any PC (modelling choice for the
// EEPROM), and the IDs with PC in configuration memory; it is the only way to
// turn CP and CPD off.
//
// Times at the adapter's 5 V: tprog1 (18) 1 ms, tprog2 (08) 1 ms, tprog3 (armed
// erases) 2 ms, tprog4 (1F) 8 ms.
//
// CONFIG1: 13 CP, 12 CCPMX, 11 DEBUG, 10:9 WRT, 8 CPD, 7 LVP (1 on a blank
// part), 6 BOREN, 5 MCLRE, 4 FOSC2, 3 PWRTEN, 2 WDTEN, 1:0 FOSC1:0. CONFIG2:
// 1 IESO, 0 FCMEN; 13:2 read 1 (modelling choice: the register description,
// not its legend).
//
// Modelling choices where DS39607B is silent: protected program
// memory and EEPROM read 0 and refuse writes and row/byte erases; the IDs stay
// readable and writable. Any cycle interrupted (a clock edge, VPP dropping or
// VDD going off before its time) changes nothing. Stuck cells are not modelled.
class EmulatedPic16F87_88 final : public PicCellEmulator {
 public:
  EmulatedPic16F87_88(Clock& clock, const PicOptions& options);

 private:
  using Latches = WriteLatches<4>;
  enum class CycleKind {
    ProgramGroup,  // 18 after a program load
    WriteByte,     // 18 after a data load
    EraseRow,      // 08 after a program load
    EraseByte,     // 08 after a data load
    BulkEraseProgram,
    BulkEraseData,
    ChipErase,
  };
  struct Cycle {
    CycleKind kind;
    std::uint32_t address;
    Latches latches;
  };

  EntryVerdict JudgeEntry(const PicPins& before, const PicPins& now) override;
  void Enter() override;
  void Leave() override;
  void ExecuteCommand(std::uint8_t code) override;
  void TakeLoad(std::uint32_t payload) override;
  void CompleteCycle() override;
  void InterruptCycle(std::uint32_t elapsedMs) override;

  void Begin(CycleKind kind, std::uint32_t lengthMs, bool needsLoad = true);
  void ProgramGroup(const Cycle& cycle);
  void EraseRow(std::uint32_t address);

  Latches latches_;
  bool loaded_ = false;           // a load since entry
  bool awaitingEnd_ = false;      // a begin not yet closed by 17
  bool discardNextLoad_ = false;  // the word of a load configuration
  std::optional<CycleKind> armed_;
  std::optional<Cycle> cycle_;
};

}  // namespace vestra
