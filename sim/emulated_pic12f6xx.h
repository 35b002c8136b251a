#pragma once

#include <cstdint>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/single_latch_pic_emulator.h"

namespace vestra {

// A PIC12F629, 12F675, 16F630 or 16F676 in its high-voltage program/verify
// mode, as Microchip's programming document DS41191D describes it. Clock and
// data are GP1/GP0 (RA1/RA0 on the 14-pin parts): the adapter's RB6/RB7 lines
// wired there.
//
// Factory calibration: each chip leaves the factory with a RETLW 0x34xx at
// 0x3FF (the value its code loads into OSCCAL) and a band-gap trim in bits
// 13:12 of the configuration word, both its own (PicOptions::FactoryNew). They
// are ordinary cells: a bulk erase clears both, and only a host that read them
// first and writes them back keeps them.
//
// Entry: VPP first, then VDD (at least 5 us later: any later write of the
// port), GP1 and GP0 low on both sides of that write. VDD first and then VPP
// also gets in, because MCLR held low keeps the chip in reset; except when the
// configuration word selects the internal oscillator (FOSC 100 or 101) with
// GP3/MCLR as an input (MCLRE 0), the setting these small parts are mostly
// used with: the chip then runs its own program from power-up and never sees
// MCLR, so VPP rising later does not enter (stated in DS41204G, the sister
// document; we apply it here). There is no low-voltage entry. The chip leaves
// when VPP or VDD drops.
//
// Commands (6 bits; bits 5:4 don't care, except on 08, 18 and 0A, which are
// decoded whole): 00 load configuration (PC to 0x2000, the word into the
// latch), 02 load program word, 03 load data byte, 04 read program word,
// 05 read data byte, 06 increment, 08 begin programming (internally timed),
// 18 begin programming (timed by the host, which then sends 0A), 0A end
// programming, 09 bulk erase program memory and 0B bulk erase data memory,
// both running at once. Anything else is ignored.
//
// Address map: program memory at PC 0x0000-0x1FFF, 0x0400-0x1FFF repeating
// 0x000-0x3FF, the increment wrapping from 0x1FFF to 0. Configuration memory
// from 0x2000, 32 cells built and repeated above them, the increment wrapping
// from 0x3FFF to 0x2000: IDs 0x2000-0x2003, the device ID at 0x2006 (revision
// in bits 4:0), the configuration word at 0x2007; the other cells read 0x0000
// and ignore writes. Data EEPROM by the counter's low 7 bits (DS41191D says 8
// bits of 128 bytes; the model wraps above 0x7F).
//
// Writes: 08 and 18 program the memory of the latest load with the latch and
// need a load of their own: a begin without a load since the previous begin
// does nothing. After 18 the chip waits for 0A: a further begin before it is
// ignored. Flash words (program, IDs, configuration) are programmed without an
// erase and can only lose bits: only a bulk erase gives back a 1. An EEPROM
// write erases the byte and writes it. The latch is 0x3FFF at entry, after
// each write and after 0A. Cycle times are the published maxima, in the whole
// milliseconds our clock counts: TPROG1 2.5 ms for a flash word, taken as 3 ms;
// 6 ms for an EEPROM byte; TPROG2 (18) 2 ms; TERA 8 ms.
//
// Bulk erases, whatever CP says: 09 erases program memory, 0x3FF included,
// and sets the configuration word to 0x31FF (band gap 11, every bit that reads
// 1 set) at any PC (modelling choice: DS41191D names the band-gap bits among
// what it erases); also the IDs with PC in configuration memory, and the
// EEPROM while CPD is on. 0B erases the EEPROM and is refused while CPD is on.
//
// Configuration word: 13:12 BG1:0 (factory trim), 11:9 read 0, 8 CPD
// (0 = EEPROM protected), 7 CP (0 = program memory protected), 6 BODEN,
// 5 MCLRE (0 = GP3 is an input), 4 PWRTE (0 = on), 3 WDTE, 2:0 FOSC.
//
// While CP is on, program memory reads 0x0000 except 0x3FF, so that a host can
// save the calibration of a protected chip before it erases it; CPD on makes
// the EEPROM read 0x00. Where DS41191D is silent (modelling choices):
// - Writes to protected memory are refused. IDs and the configuration word stay
//   readable and writable.
// - A clock edge, VPP dropping or VDD going off before a cycle has run its time
//   interrupts it: a flash word keeps its old value, an EEPROM byte is left
//   0xFF (its erase half ran), a bulk erase erases nothing.
// - Stuck cells (PicOptions) are an 'F84-family fault and are not modelled here.
class EmulatedPic12F6xx final : public SingleLatchPicEmulator {
 public:
  EmulatedPic12F6xx(Clock& clock, const PicOptions& options);

 private:
  EntryVerdict JudgeEntry(const PicPins& before, const PicPins& now) override;
  void Enter() override;
  void Leave() override;
  void ExecuteCommand(std::uint8_t code) override;

  void Begin(bool endedByHost);
  bool RunsWithoutMclr() const;
  void BeforeBulkEraseProgram() override;

  bool awaitingEnd_ = false;  // an 18 not yet closed by 0A
};

}  // namespace vestra
