#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "device/command.h"
#include "hexfile/program_image.h"

namespace vestra {

// Every mode transition and the adapter check wait this long for the supply and
// the programming voltage to settle.
inline constexpr std::int32_t kTransitionMs = 10;

inline constexpr const char* kHardwareFaultMessage =
    "Hardware fault.  Check power, connections and port used.";

// The later families want 5 us between the last voltage's rise and the first
// clock edge; neither adapter's own timing promises that. A millisecond count
// can turn over at once after it is read, so two counts make at least one
// whole millisecond.
inline constexpr std::int32_t kEntryHoldMs = 2;

// The order in which a chip's family wants its supply and programming voltage
// raised to enter program/verify mode.
enum class EntryOrder {
  // Supply, a settling time, then the programming voltage: the 'F84 family.
  VddFirst,
  // Supply, then the programming voltage at once: the 87/88 count at most
  // 250 us between the two and would run their program otherwise.
  VddThenVppAtOnce,
  // Programming voltage with the supply off, then the supply: the only way
  // into a 62xA that runs on its internal oscillator with MCLR as I/O.
  VppFirst,
};

// What the passes say to the chip, at the level of its frames: commands, the
// data frame after a load, the data frame a read brings back, the waits for the
// chip's cycles, and entering and leaving programming mode. The parallel port
// turns each call into its line changes at once, access for access; a USB
// adapter collects them and talks to the device only when a pass needs an
// answer or has to wait, because each round trip there costs about a
// millisecond.
class FrameLink {
 public:
  virtual ~FrameLink() = default;

  void SendCommand(Command code) { SendCode(static_cast<std::uint8_t>(code)); }
  void SendCommand(std::uint8_t code) { SendCode(code); }
  // Bits 14 and above are not sent.
  virtual void WriteDataWord(std::uint32_t word) = 0;
  // 0x0000 to 0x3FFF: the word of the read command sent just before.
  virtual std::uint32_t ReadDataWord() = 0;
  // Tells the link that the pass is about to read `words` words of program
  // memory in order, each as a read command, its frame and an increment, and
  // will stop early only by leaving programming mode. A link that batches may
  // read ahead; reading ahead changes nothing on the chip. Leaving programming
  // mode ends the promise.
  virtual void ExpectSequentialReads(std::size_t /*words*/) {}
  // The word of the read command sent just before, handed to `take` at once or,
  // on a link that batches, with the transfer that next goes out: the one that
  // carries the pass's next wait, read or SettleReads. So a pass that writes
  // word after word gets a word's read-back in the same transfer as the next
  // word's load and cycle. Answers still owed when programming mode is
  // entered or left are dropped; `take` must not call back into the link.
  virtual void ReadDataWordLater(const std::function<void(std::uint32_t)>& take) {
    take(ReadDataWord());
  }
  // Hands over every answer ReadDataWordLater still owes.
  virtual void SettleReads() {}
  // Waits at least ms milliseconds after everything sent so far has reached
  // the chip.
  virtual void WaitMs(std::int32_t ms) = 0;

  // Entering again without leaving first starts the chip over at address 0.
  virtual void EnterProgrammingMode(EntryOrder order = EntryOrder::VddFirst) = 0;
  virtual void LeaveProgrammingMode() = 0;
  // Throws FailureMessage(kHardwareFaultMessage) when the adapter does not
  // answer, leaving the supply on and the programming voltage off.
  virtual void CheckHardware() = 0;
  // Idle lines, adapter check, then a blank image. The image is untouched when
  // the check fails.
  virtual void PrepareProgrammer(ProgramImage& image) = 0;
  // A note about what the driver made of the frames so far (a word that read
  // back wrong), for a backend that keeps a log.
  virtual void Annotate(std::string_view /*note*/) {}

 protected:
  virtual void SendCode(std::uint8_t code) = 0;
};

}  // namespace vestra
