#pragma once

#include <cstdint>
#include <optional>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/pic_cell_emulator.h"
#include "sim/write_latches.h"

namespace vestra {

// A PIC16F873A, 874A, 876A or 877A in its high-voltage program/verify mode, as
// Microchip's programming document DS39589B describes it.
//
// Entry: MCLR from VIL to VIHH with RB6 and RB7 low on both sides of that
// write. DS39589B does not say whether VDD comes before or after VPP; the chip
// takes both orders, at any distance (modelling choice). These parts have no
// internal oscillator and no MCLR-as-I/O to make either order unsafe.
// RB3/PGM is ignored under high voltage; low-voltage entry is not modelled.
// The chip leaves when VPP or VDD drops.
//
// Commands (bits 4:0 decoded, bit 5 free): 00 load configuration (PC to
// 0x2000, the word into slot 0), 02 load program word, 03 load data byte,
// 04 read program word, 05 read data byte, 06 increment, 08 begin erase and
// programming (internally timed), 18 begin programming only (timed by the
// host, which then sends 17), 17 end programming, 09 and 0B bulk erase program
// / data memory (armed; the next 08 runs them, internally timed), 1F chip
// erase (internally timed). Anything else is ignored.
//
// Address map: program memory at PC 0x0000-0x1FFF, the 4K-word parts repeating
// 0x0000-0x0FFF at 0x1000; the increment wraps from 0x1FFF to 0. Configuration
// memory from 0x2000, 16 cells built and repeated above them, 0x3FFF wrapping
// to 0x2000: IDs 0x2000-0x2003, the device ID at 0x2006 (revision in bits 3:0),
// the configuration word at 0x2007; the other cells read 0x0000. Data EEPROM by
// PC modulo its size.
//
// Write latches: eight program-word latches; 02 fills the one PC<2:0> selects.
// A write takes the block of eight at PC<12:3>, every slot: 08 erases the eight
// words and programs them, so a slot not loaded since the last write (0x3FFF)
// leaves its word erased; 18 programs without an erase, ANDing each slot into
// its word, so an unloaded slot leaves its word as it was. In configuration
// memory a write with PC at 0x2007 writes the configuration word from slot 7
// and nothing else; at any other PC there it writes the IDs from slots 0-3
// (modelling choice: DS39589B loads the IDs as a block and the configuration
// word alone at 0x2007). Through 08 the configuration word takes the new
// value, except that CP and CPD, once 0, return to 1 only by the chip erase;
// through 18 it can only lose bits. After a data load, 08 and 18 write the
// EEPROM byte (it replaces the old one). The latches are 0x3FFF at entry,
// after each write and after 17.
//
// 08 and 18 need a load since the previous write, the armed erases and 1F
// none; they act on the memory of the latest load. After 18 the chip waits for
// 17: a further begin before it is ignored.
//
// Erases: 09 + 08 erases program memory and, with PC in configuration memory,
// the IDs; never the configuration word; refused while CP is on. 0B + 08 erases
// the EEPROM; refused while CPD is on. 1F erases program memory, the EEPROM and
// the configuration word at any PC, and the IDs with PC in configuration
// memory; it is the only way to turn CP and CPD off. DS39589B asks VDD
// 4.5-5.5 V for erases and for 18, which the adapter's 5 V always gives.
//
// Times: tprog1 (18) 1 ms; tprog2 (08) 8 ms, its maximum; the armed erases and
// the chip erase 8 ms, their maximum.
//
// Configuration word: 13 CP (0 = all program memory protected), 12 read 1,
// 11 DEBUG (0 = on), 10:9 WRT (self-write protection, not modelled), 8 CPD,
// 7 LVP (1 on a blank part), 6 BOREN, 5:4 read 1, 3 PWRTEN (0 = on), 2 WDTEN,
// 1:0 FOSC (11 RC, 10 HS, 01 XT, 00 LP).
//
// Modelling choices where DS39589B is silent: protected program memory and
// EEPROM read 0 and refuse writes; the IDs stay readable and writable. An 08
// interrupted (a clock edge, VPP dropping or VDD going off before its time)
// leaves its eight words or its byte erased (its erase half ran); any other
// interrupted cycle changes nothing. Stuck cells are not modelled.
class EmulatedPic16F87xA final : public PicCellEmulator {
 public:
  EmulatedPic16F87xA(Clock& clock, const PicOptions& options);

 private:
  using Latches = WriteLatches<8>;
  enum class CycleKind {
    EraseProgramBlock,  // 08 after a program load
    ProgramBlock,       // 18 after a program load
    EraseWriteByte,     // 08 after a data load
    WriteByte,          // 18 after a data load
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

  void Begin(CycleKind kind, std::uint32_t lengthMs, bool endedByHost, bool needsLoad = true);
  void WriteBlock(const Cycle& cycle, bool erase);
  void EraseBlock(std::uint32_t address);

  Latches latches_;
  bool loaded_ = false;       // a load since entry or the last write
  bool awaitingEnd_ = false;  // an 18 not yet closed by 17
  std::optional<CycleKind> armed_;
  std::optional<Cycle> cycle_;
};

}  // namespace vestra
