#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "device/clock.h"
#include "device/port.h"
#include "device/process_end_guard.h"
#include "hexfile/program_image.h"
#include "sim/emulated_pic.h"

namespace vestra {

// What hangs on the simulated port.
struct SimulatedAdapterOptions {
  enum class Board {
    ChipFitted,  // the adapter with the chip of `chip.model` in its socket
    NoChip,      // the adapter with an empty socket: RB7 only follows D0 back
    NoAdapter,   // nothing on the port: status bit 6 sits at `floatingStatusHigh`
  };
  Board board = Board::ChipFitted;
  // The chip's contents, cycle time and broken cells (ChipFitted only).
  PicOptions chip;
  // The level status bit 6 reads with no adapter, and after an unplug.
  bool floatingStatusHigh = true;
  // The adapter is pulled off the port once the chip has served this many words
  // (reads and programming cycles): the chip loses power, keeping its memory,
  // and the port answers as with no adapter from then on.
  std::optional<std::uint64_t> unplugAfterWords;

  static SimulatedAdapterOptions BlankChip() { return {}; }
  static SimulatedAdapterOptions ChipHolding(const ProgramImage& image, std::uint32_t configWord) {
    SimulatedAdapterOptions options;
    options.chip.program = EmulatedProgram(image);
    options.chip.configWord = configWord;
    return options;
  }
  static SimulatedAdapterOptions NoChip() {
    SimulatedAdapterOptions options;
    options.board = Board::NoChip;
    return options;
  }
  static SimulatedAdapterOptions NoAdapter(bool statusHigh) {
    SimulatedAdapterOptions options;
    options.board = Board::NoAdapter;
    options.floatingStatusHigh = statusHigh;
    return options;
  }
};

// The programming adapter on the first parallel port, with an emulated chip:
//   D2 cleared switches the chip's supply on, D3 cleared its programming voltage;
//   D1 is inverted onto RB6 (D1 cleared = clock high);
//   D0 drives RB7 through an open-collector inverter (D0 set pulls the line low,
//   cleared releases it to its pull-up), wired AND with the chip's own output;
//   status bit 6 reads the complement of the RB7 line.
// The control register is not wired; writes to it are only kept. The status bits
// other than 6 read as a port with nothing on those pins does: 0x3F (bits 0-2
// unused and high, nError, Select and PaperOut pulled up, Busy inverted by the
// port to 0). The data register starts at 0xFF, all switches off.
//
// The clock is the one the chip's cycle time is measured on. It is read, never
// waited on; in tests give it a view of the fake clock that does not advance it.
class SimulatedAdapter final : public Port, public IdleOnEnd {
 public:
  explicit SimulatedAdapter(Clock& clock, SimulatedAdapterOptions options = {});

  void PortOut(std::uint16_t address, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t address) override;
  // Written into the trace as a line of its own, marked so that it stands out
  // among the accesses ("*** FIRST MISMATCH at 0x0005: ...").
  void Annotate(std::string_view note) override;

  // One line per port access, with the clock time and the chip's view of it.
  // nullptr turns the trace off.
  void SetTrace(std::ostream* trace);
  // The same lines written straight to the open file `descriptor`, a line
  // per write and never buffered, so that a process that dies leaves every
  // access it made in the file. -1 turns it off.
  void SetTraceFile(int descriptor);

  // As a parallel port is left when the process ends in the middle of a job:
  // the data register idle, and with a trace file a line, prepared
  // beforehand, that says so.
  void SetLinesIdleNow() noexcept override;

  // The chip in the socket, nullptr when there is none.
  EmulatedPic* Chip() { return chip_.get(); }
  std::uint8_t DataRegister() const { return data_; }
  std::uint8_t ControlRegister() const { return control_; }
  // The levels on the chip's side of the adapter, RB7 as the whole line.
  PicPins Lines() const;
  // False with no adapter and after an unplug.
  bool Connected() const { return connected_; }

 private:
  bool DataLineHigh() const;
  std::uint8_t Status() const;
  void CheckUnplug();
  void TraceAccess(const char* direction, std::uint16_t address, std::uint8_t value);
  bool Tracing() const { return trace_ != nullptr || traceFile_ >= 0; }
  void TraceLine(const std::string& line);

  Clock& clock_;
  std::unique_ptr<EmulatedPic> chip_;
  bool connected_;
  bool floatingStatusHigh_;
  std::optional<std::uint64_t> unplugAfterWords_;
  std::uint8_t data_ = 0xFF;
  std::uint8_t control_ = 0xFF;
  std::ostream* trace_ = nullptr;
  int traceFile_ = -1;
  std::string endOfProcessLine_;
  std::string note_;  // what the chip made of the access being traced
};

}  // namespace vestra
