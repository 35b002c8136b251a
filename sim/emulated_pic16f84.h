#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/pic_cell_emulator.h"
#include "sim/pic_model.h"

namespace vestra {

// A PIC16F84 (or another member of the family, see PicModel) as seen from its
// pins in program/verify mode: the serial command interface, the memories and
// the timing of the erase/programming cycle. It is written from the chip's
// published behaviour so that a host that drives the lines wrongly gets the
// answer a real chip would give.
//
// What differs between the members: the size of program memory (the 'F83's
// counter selects with its low 9 bits, so word 512 is word 0 again), which
// configuration bits protect the code ('F8x: any of bits 13:4 at 0; 'C84: bit 4
// at 0), and the device ID at 0x2006 (the 'F84A only; the others read 0 there).
//
// Behaviour where the published record is silent (modelling choices):
// - Entry needs VDD on before the write that raises VPP, and RB6 and RB7 low both
//   before and after it: a host that switches the supply and VPP together, or
//   moves the clock or data line in the same step, does not get in.
// - A clock edge, VPP dropping or VDD going off before a cycle has run its time
//   interrupts it: an erase/program cycle leaves its word erased, a
//   programming-only cycle leaves the word unchanged, a bulk or chip erase
//   erases nothing. Other line changes do not disturb a cycle.
// - Begin programming writes to the memory of the last load command (program or
//   configuration memory after 0x00/0x02, data memory after 0x03).
// - A bulk erase command (0x09 program memory, 0x0B data memory) erases nothing
//   by itself: it makes the next begin erase/programming (0x08) the bulk erase,
//   whatever commands come between. Leaving programming mode forgets it.
// - Programming only (0x18) can clear bits but not set them.
// - While code protected, program memory reads 0x0000 and ignores writes and the configuration
//   word can only lose bits: only the erase sequence lifts the protection.
// - A read frame's stop bit stays on RB7 until the next rising clock edge, so a
//   host that samples after the sixteenth falling edge still sees it.
// - Data memory is addressed by the counter's low 6 bits; its 8-bit frames carry
//   the byte in frame bits 1 to 8.
//
// How each part bulk erases, as its published programming sequences give it:
// - The 'F84A has commands of its own: load data 0x3FFF (or load data memory
//   0xFF), bulk erase program memory 0x09 (data memory 0x0B), begin
//   programming, 10 ms. They do nothing while the chip is code-protected. With
//   the address in configuration memory the program memory erase clears the ID
//   locations as well, never the configuration word. Commands 1 and 7 away
//   from 0x2007 are nothing to it.
// - The 'F84, 'F83 and 'C84 use commands 1 and 7 instead: load data 0x3FFF,
//   1, 7, begin programming, 10 ms, 1, 7; after load data memory the same erases
//   data memory. At 0x2007 the same commands are the code-protection disable
//   sequence. 0x09 and 0x0B do nothing on these parts (a modelling choice: their
//   published procedure is the other one). Their bulk erases act on a protected
//   chip too (a modelling choice as well) and leave the ID locations and the
//   configuration word alone.
// - On every part 1 and 7 at 0x2007, then begin programming, erase the whole
//   chip: program memory, data memory, ID locations and configuration word.
class EmulatedPic16F84 final : public PicCellEmulator {
 public:
  explicit EmulatedPic16F84(Clock& clock, PicOptions options = {});

  static const char* CommandName(std::uint8_t code);

 private:
  enum class CycleKind { EraseProgram, ProgramOnly, BulkErase, BulkEraseData, ChipErase };
  struct Cycle {
    CycleKind kind;
    Target target;
    std::uint32_t address;
    std::uint32_t value;  // the data latch when the cycle began
  };

  EntryVerdict JudgeEntry(const PicPins& before, const PicPins& now) override;
  void Enter() override;
  void Leave() override;
  void ExecuteCommand(std::uint8_t code) override;
  void TakeLoad(std::uint32_t payload) override;
  void StartCycle(CycleKind kind);
  void CompleteCycle() override;
  void InterruptCycle(std::uint32_t elapsedMs) override;
  // The 'F84A's bulk erase commands do nothing on a protected chip.
  bool BulkEraseRefused() const;

  void Store(std::uint32_t address, std::uint32_t value);
  void ApplyStuckCells();
  bool IsStuck(std::uint32_t address) const;

  std::uint32_t cycleTimeMs_;
  std::vector<StuckCell> stuck_;

  std::uint32_t latch_ = kBlankWord;
  std::uint8_t frameCommand_ = 0;
  std::optional<Cycle> cycle_;
  // Progress through the code-protection disable sequence: 0 none, 1 after
  // 0x01 at 0x2007, 2 after 0x01 then 0x07; a begin erase/programming at step 2
  // erases the chip. The two commands after the cycle only close the sequence.
  int eraseStep_ = 0;
  // A bulk erase command only arms: the next begin erase/programming runs it
  // in place of its word cycle.
  std::optional<CycleKind> bulkEraseArmed_;
};

}  // namespace vestra
