#pragma once

#include <cstdint>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/single_latch_pic_emulator.h"

namespace vestra {

// A PIC16F627A, 16F628A or 16F648A in its high-voltage program/verify mode, as
// Microchip's programming document DS41196G describes it.
//
// Entry: VPP first, then VDD (TPPDP, at least 5 us later: any later write of
// the port), with RB6 and RB7 low on both sides of that write. The 'F84 way, VDD
// first and then VPP, also gets in, because MCLR held low keeps the chip in
// reset until VPP rises; except when the configuration word selects the
// internal oscillator (FOSC 100 or 101) with RA5/MCLR as an input (MCLRE 0):
// then the chip runs its own program from power-up and never sees MCLR, so VPP
// rising later does not enter (stated for this mode in DS41204G, the sister
// document; we apply it here). Low-voltage entry through RB4/PGM is not
// modelled: the adapter has no PGM line and the socket holds RB4 low. The chip
// leaves when VPP or VDD drops, in either order (DS41204G's VDD-before-VPP exit
// protects user code that would run, which the model does not run).
//
// Commands (6 bits, bits 5:4 don't care; on 0x08 only bit 5): 00 load
// configuration (PC to 0x2000, the word into the latch), 02 load program word,
// 03 load data byte, 04 read program word, 05 read data byte, 06 increment,
// 08 begin programming (internally timed), 09 bulk erase program memory and
// 0B bulk erase data memory, both running at once. Anything else is ignored.
//
// Address map: program memory at PC 0 to the last word (0x3FF/0x7FF/0xFFF), the
// increment wrapping from there to 0 (it never reaches configuration memory).
// Configuration memory from 0x2000, 16 cells built and repeated above them, the
// increment wrapping from 0x3FFF to 0x2000: IDs 0x2000-0x2003, 0x2004/0x2005
// reserved, the device ID at 0x2006, the configuration word at 0x2007.
// Data EEPROM by the counter's low 7 bits (627A/628A) or 8 bits (648A).
//
// Writes: 08 programs the memory of the latest load with the latch and needs a
// load of its own: a begin without a load since the previous begin does
// nothing. Flash words (program, IDs, configuration) are programmed without an
// erase and can only lose bits: only a bulk erase gives back a 1, also in the
// configuration word. An EEPROM write replaces the byte. The latch is 0x3FFF at
// entry and after each write. Cycle times are the published maxima: TPROG 4 ms
// (flash), TDPROG 6 ms (EEPROM), TERA 6 ms (either bulk erase).
//
// Bulk erases, whatever CP says: 0B erases the EEPROM. 09 erases program memory
// and the configuration word; also the IDs when PC is in configuration memory,
// and also the EEPROM when CPD is on (bit 8 at 0).
//
// Configuration word: 13 CP (0 = program memory protected), 12:9 read 1,
// 8 CPD (0 = EEPROM protected), 7 LVP (1 on a blank part), 6 BOREN, 5 MCLRE,
// 4 FOSC2, 3 PWRTE, 2 WDTE, 1:0 FOSC1:0.
//
// Where DS41196G is silent (modelling choices):
// - Protected program memory reads 0x0000 and protected EEPROM 0x00; writes to
//   either are refused. IDs and the configuration word stay readable and
//   writable.
// - A clock edge, VPP dropping or VDD going off before a cycle has run its time
//   interrupts it: a flash word keeps its old value, an EEPROM byte is left
//   0xFF (its erase half ran), a bulk erase erases nothing.
// - Reserved words and 0x2008-0x200F read 0x0000 and ignore writes.
// - Stuck cells (PicOptions) are an 'F84-family fault and are not modelled here.
class EmulatedPic16F62xA final : public SingleLatchPicEmulator {
 public:
  EmulatedPic16F62xA(Clock& clock, const PicOptions& options);

 private:
  EntryVerdict JudgeEntry(const PicPins& before, const PicPins& now) override;
  void ExecuteCommand(std::uint8_t code) override;

  bool RunsWithoutMclr() const;
};

}  // namespace vestra
