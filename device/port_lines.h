#pragma once

#include <cstdint>
#include <string_view>

#include "device/clock.h"
#include "device/port.h"
#include "hexfile/program_image.h"

namespace vestra {

// Data-register bits as the adapter wires them.
inline constexpr std::uint8_t kLineData = 0x01;    // D0: data to the chip, sent complemented
inline constexpr std::uint8_t kLineClock = 0x02;   // D1: clock
inline constexpr std::uint8_t kLineSupply = 0x04;  // D2: supply switch, cleared = on
inline constexpr std::uint8_t kLineVpp = 0x08;     // D3: programming voltage, cleared = on

// Named states of the data register.
inline constexpr std::uint8_t kLinesIdle = 0x0F;
inline constexpr std::uint8_t kLinesSupplyOnly = 0x0B;

// Every mode transition and the adapter check wait this long for the supply and
// the programming voltage to settle.
inline constexpr std::int32_t kTransitionMs = 10;

inline constexpr const char* kHardwareFaultMessage =
    "Hardware fault.  Check power, connections and port used.";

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

// The last value written to the data register. The register cannot be read back
// on every port, so this copy is the truth; it lives as long as the process and
// is never reset between jobs.
struct LineShadow {
  std::uint32_t value = 0;
};

// The port lines of the programming adapter and the line sequences built on
// them. Every write to the data register goes through WriteLines.
class PortLines {
 public:
  PortLines(Port& port, Clock& clock, LineShadow& shadow)
      : port_(port), clock_(clock), shadow_(shadow) {}

  void WriteLines(std::uint8_t clearMask, std::uint8_t setMask);
  // Reads the status register; only bit 6 means anything.
  std::uint8_t ReadStatus();
  // Spacing between line changes. The port accesses themselves are slow enough
  // for the chip, so this adds no delay; the count documents the intended gap.
  void Pause(int count);
  // Busy-waits at least ms milliseconds on the clock, also across its wrap.
  void WaitMs(std::int32_t ms);

  // Entering again without leaving first starts the chip over at address 0.
  void EnterProgrammingMode(EntryOrder order = EntryOrder::VddFirst);
  void LeaveProgrammingMode();
  // Throws FailureMessage(kHardwareFaultMessage) when the adapter does not
  // answer, leaving the lines at kLinesSupplyOnly.
  void CheckHardware();
  // Idle lines, adapter check, then a blank image. The image is untouched when
  // the check fails.
  void PrepareProgrammer(ProgramImage& image);

  // Passes a note to the port's log, where it has one.
  void Annotate(std::string_view note) { port_.Annotate(note); }

  std::uint32_t Shadow() const { return shadow_.value; }

 private:
  Port& port_;
  Clock& clock_;
  LineShadow& shadow_;
};

}  // namespace vestra
