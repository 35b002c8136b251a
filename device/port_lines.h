#pragma once

#include <cstdint>
#include <string_view>

#include "device/clock.h"
#include "device/frame_link.h"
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

// The last value written to the data register. The register cannot be read back
// on every port, so this copy is the truth; it lives as long as the process and
// is never reset between jobs.
struct LineShadow {
  std::uint32_t value = 0;
};

// The port lines of the programming adapter and the line sequences built on
// them. Every write to the data register goes through WriteLines. As a
// FrameLink it clocks each frame out at once through SerialProtocol.
class PortLines : public FrameLink {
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
  void WaitMs(std::int32_t ms) override;

  // Entering again without leaving first starts the chip over at address 0.
  void EnterProgrammingMode(EntryOrder order = EntryOrder::VddFirst) override;
  void LeaveProgrammingMode() override;
  // Throws FailureMessage(kHardwareFaultMessage) when the adapter does not
  // answer, leaving the lines at kLinesSupplyOnly.
  void CheckHardware() override;
  // Idle lines, adapter check, then a blank image. The image is untouched when
  // the check fails.
  void PrepareProgrammer(ProgramImage& image) override;

  // Passes a note to the port's log, where it has one.
  void Annotate(std::string_view note) override { port_.Annotate(note); }

  void WriteDataWord(std::uint32_t word) override;
  std::uint32_t ReadDataWord() override;

  std::uint32_t Shadow() const { return shadow_.value; }

 protected:
  void SendCode(std::uint8_t code) override;

 private:
  Port& port_;
  Clock& clock_;
  LineShadow& shadow_;
};

}  // namespace vestra
