#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/clock.h"
#include "hexfile/program_image.h"
#include "sim/pic_model.h"

namespace vestra {

// Configuration memory as the chip's address counter sees it.
inline constexpr std::uint32_t kConfigMemoryStart = 0x2000;
inline constexpr std::uint32_t kPicIdLocations = 4;
inline constexpr std::uint32_t kDeviceIdAddress = 0x2006;
inline constexpr std::uint32_t kConfigWordAddress = 0x2007;
inline constexpr std::size_t kDataMemoryBytes = 64;
inline constexpr std::uint8_t kBlankDataByte = 0xFF;

// The levels on the chip's pins, true meaning high (or, for VDD and VPP, on).
struct PicPins {
  bool vdd = false;
  bool vpp = false;    // MCLR at programming voltage
  bool clock = false;  // RB6
  bool data = true;    // RB7 as the chip sees it: the level of the whole line
  bool operator==(const PicPins&) const = default;
};

// What the chip's RB7 output driver does.
enum class PicDataDrive { Released, DrivesLow, DrivesHigh };

// A memory cell that does not take a new value: it always holds `value`.
struct StuckCell {
  std::uint32_t address;  // 0x0000-0x03FF program memory, 0x2000-0x2003 or 0x2007
  std::uint32_t value;
};

using DataMemory = std::array<std::uint8_t, kDataMemoryBytes>;

// Everything the chip keeps with its power off.
struct PicMemories {
  ProgramImage program;
  std::array<std::uint32_t, kPicIdLocations> idLocations;
  std::uint32_t configWord;
  DataMemory dataMemory;
  bool operator==(const PicMemories&) const = default;
};

// What the chip holds and how it behaves when it is made.
struct PicOptions {
  // Which member of the family sits in the socket.
  PicModel model = PicModel::Pic16F84A;
  // Length of one erase/programming cycle.
  std::uint32_t cycleTimeMs = 10;
  ProgramImage program = BlankProgram();
  std::array<std::uint32_t, kPicIdLocations> idLocations = {kBlankWord, kBlankWord, kBlankWord,
                                                            kBlankWord};
  std::uint32_t configWord = kBlankWord;
  DataMemory dataMemory = BlankDataMemory();
  std::vector<StuckCell> stuckCells;

  static ProgramImage BlankProgram() {
    ProgramImage image;
    image.fill(kBlankWord);
    return image;
  }
  static DataMemory BlankDataMemory() {
    DataMemory bytes;
    bytes.fill(kBlankDataByte);
    return bytes;
  }
};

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
class EmulatedPic16F84 {
 public:
  explicit EmulatedPic16F84(Clock& clock, PicOptions options = {});

  // The pins after a host-side change. Edges are found against the previous
  // call; the clock is read once per call.
  void SetPins(const PicPins& pins);
  PicDataDrive DataDrive() const { return drive_; }

  enum class Mode { Off, Run, ProgramVerify };
  Mode CurrentMode() const { return mode_; }
  std::uint32_t Address() const { return address_; }
  const PicPins& Pins() const { return pins_; }
  // Words read out plus erase/programming cycles ended, since the chip was made.
  std::uint64_t WordsServed() const { return wordsServed_; }

  // Looking inside the chip. A cycle whose time has passed on the clock is finished first.
  std::uint32_t ProgramWord(std::uint32_t address);
  std::uint32_t IdLocation(std::uint32_t index);
  std::uint32_t ConfigWord();
  std::uint8_t DataByte(std::uint32_t address);
  // All memories as the cells hold them, whatever code protection lets a host read.
  PicMemories Memories();
  bool CodeProtected() const { return (config_ & facts_.protectionBits) != facts_.protectionBits; }
  const PicModelFacts& Facts() const { return facts_; }

  // When on, each SetPins describes what it did in a line of text for a trace.
  void SetNarration(bool on) { narrate_ = on; }
  std::string TakeNarration();

  static const char* CommandName(std::uint8_t code);

 private:
  enum class Frame { Command, Load, Read };
  enum class CycleKind { EraseProgram, ProgramOnly, BulkErase, BulkEraseData, ChipErase };
  enum class Target { Program, Data };
  struct Cycle {
    CycleKind kind;
    Target target;
    std::uint32_t start;
    std::uint32_t address;
    std::uint32_t value;  // the data latch when the cycle began
  };

  void Enter();
  void Leave();
  void RisingEdge();
  void FallingEdge();
  void ExecuteCommand(std::uint8_t code);
  void FinishLoad();
  void StartCycle(CycleKind kind);
  // Finishes a pending cycle whose time has passed; interrupts it when `disturb`
  // and it has not.
  void Settle(std::uint32_t now, bool disturb);
  void CompleteCycle();
  void InterruptCycle(std::uint32_t now);
  void EraseChip();
  // The 'F84A's bulk erase commands do nothing on a protected chip.
  bool BulkEraseRefused() const;

  std::uint32_t ReadWordAt(std::uint32_t address) const;
  // The cell the counter selects, or nullptr where writes are ignored.
  std::uint32_t* WordCell(std::uint32_t address);
  void Store(std::uint32_t address, std::uint32_t value);
  void ApplyStuckCells();
  bool IsStuck(std::uint32_t address) const;

  void Note(const std::string& text);

  Clock& clock_;
  const PicModelFacts& facts_;
  std::uint32_t programMask_;  // the counter bits that select a program word
  std::uint32_t cycleTimeMs_;
  std::vector<StuckCell> stuck_;

  ProgramImage program_;
  std::array<std::uint32_t, kPicIdLocations> id_;
  std::uint32_t config_;
  DataMemory data_;

  PicPins pins_;
  std::uint32_t now_ = 0;  // the clock at the current SetPins
  Mode mode_ = Mode::Off;
  std::uint32_t address_ = 0;
  std::uint32_t latch_ = kBlankWord;
  Target latchTarget_ = Target::Program;
  Frame frame_ = Frame::Command;
  int bitCount_ = 0;
  std::uint32_t shift_ = 0;
  std::uint8_t frameCommand_ = 0;
  std::uint32_t readFrame_ = 0;  // the 16 frame bits of a read, bit 0 first
  PicDataDrive drive_ = PicDataDrive::Released;
  bool releaseOnRise_ = false;
  std::optional<Cycle> cycle_;
  // Progress through the code-protection disable sequence: 0 none, 1 after
  // 0x01 at 0x2007, 2 after 0x01 then 0x07; a begin erase/programming at step 2
  // erases the chip. The two commands after the cycle only close the sequence.
  int eraseStep_ = 0;
  // A bulk erase command only arms: the next begin erase/programming runs it
  // in place of its word cycle.
  std::optional<CycleKind> bulkEraseArmed_;
  std::uint64_t wordsServed_ = 0;

  bool narrate_ = false;
  std::string narration_;
};

}  // namespace vestra
