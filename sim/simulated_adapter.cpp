#include "sim/simulated_adapter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

#include "device/port_lines.h"
#include "sim/emulated_pic_factory.h"

namespace vestra {

namespace {

constexpr std::uint8_t kD0PullsDataLow = 0x01;
constexpr std::uint8_t kD1ClockLow = 0x02;
constexpr std::uint8_t kD2SupplyOff = 0x04;
constexpr std::uint8_t kD3VppOff = 0x08;
constexpr std::uint8_t kOtherStatusBits = 0x3F;
constexpr std::uint8_t kNoRegister = 0xFF;

const char* ModeName(EmulatedPic::Mode mode) {
  switch (mode) {
    case EmulatedPic::Mode::Off:
      return "off";
    case EmulatedPic::Mode::Run:
      return "run";
    case EmulatedPic::Mode::ProgramVerify:
      return "program";
  }
  return "?";
}

}  // namespace

SimulatedAdapter::SimulatedAdapter(Clock& clock, SimulatedAdapterOptions options)
    : clock_(clock),
      connected_(options.board != SimulatedAdapterOptions::Board::NoAdapter),
      floatingStatusHigh_(options.floatingStatusHigh),
      unplugAfterWords_(options.unplugAfterWords) {
  if (options.board == SimulatedAdapterOptions::Board::ChipFitted) {
    chip_ = MakeEmulatedPic(clock, std::move(options.chip));
  }
}

void SimulatedAdapter::SetTrace(std::ostream* trace) {
  trace_ = trace;
  if (chip_) {
    chip_->SetNarration(Tracing());
  }
}

void SimulatedAdapter::SetTraceFile(int descriptor) {
  traceFile_ = descriptor;
  if (chip_) {
    chip_->SetNarration(Tracing());
  }
  char line[96];
  std::snprintf(line, sizeof line,
                "OUT 0x%03X=0x%02X  VDD off VPP off  the process ended during a job: lines idle\n",
                static_cast<unsigned>(kDataRegister), static_cast<unsigned>(kLinesIdle));
  endOfProcessLine_ = line;
}

void SimulatedAdapter::SetLinesIdleNow() noexcept {
  data_ = kLinesIdle;
  if (traceFile_ >= 0) {
    // One write of a line made beforehand: safe in a signal handler, and
    // there is nobody left to tell if it fails.
    static_cast<void>(::write(traceFile_, endOfProcessLine_.data(), endOfProcessLine_.size()));
  }
}

void SimulatedAdapter::TraceLine(const std::string& line) {
  if (trace_ != nullptr) {
    *trace_ << line << '\n';
  }
  if (traceFile_ >= 0) {
    const std::string whole = line + '\n';
    std::size_t written = 0;
    // A line that cannot be written (a full disk) is lost; the job goes on.
    while (written < whole.size()) {
      const ssize_t now = ::write(traceFile_, whole.data() + written, whole.size() - written);
      if (now < 0 && errno == EINTR) {
        continue;
      }
      if (now <= 0) {
        break;
      }
      written += static_cast<std::size_t>(now);
    }
  }
}

bool SimulatedAdapter::DataLineHigh() const {
  if (data_ & kD0PullsDataLow) {
    return false;
  }
  return !chip_ || chip_->DataDrive() != PicDataDrive::DrivesLow;
}

PicPins SimulatedAdapter::Lines() const {
  PicPins pins;
  pins.vdd = (data_ & kD2SupplyOff) == 0;
  pins.vpp = (data_ & kD3VppOff) == 0;
  pins.clock = (data_ & kD1ClockLow) == 0;
  pins.data = DataLineHigh();
  return pins;
}

std::uint8_t SimulatedAdapter::Status() const {
  const bool bit6 = connected_ ? !DataLineHigh() : floatingStatusHigh_;
  return kOtherStatusBits | (bit6 ? kStatusDataBit : 0);
}

void SimulatedAdapter::PortOut(std::uint16_t address, std::uint8_t value) {
  if (address == kControlRegister) {
    control_ = value;
  } else if (address == kDataRegister) {
    data_ = value;
    if (connected_ && chip_) {
      chip_->SetPins(Lines());
      if (Tracing()) {
        note_ = chip_->TakeNarration();
      }
      CheckUnplug();
    }
  }
  TraceAccess("OUT", address, value);
}

std::uint8_t SimulatedAdapter::PortIn(std::uint16_t address) {
  std::uint8_t value = kNoRegister;
  if (address == kStatusRegister) {
    value = Status();
  } else if (address == kDataRegister) {
    value = data_;
  } else if (address == kControlRegister) {
    value = control_;
  }
  TraceAccess("IN ", address, value);
  return value;
}

void SimulatedAdapter::Annotate(std::string_view note) {
  if (Tracing()) {
    TraceLine("*** " + std::string(note));
  }
}

void SimulatedAdapter::CheckUnplug() {
  if (!unplugAfterWords_ || chip_->WordsServed() < *unplugAfterWords_) {
    return;
  }
  // The chip is left without supply; a cycle still running is cut short.
  chip_->SetPins(PicPins{});
  connected_ = false;
  if (Tracing()) {
    note_ += (note_.empty() ? "" : "; ") +
             ("ADAPTER UNPLUGGED after " + std::to_string(chip_->WordsServed()) + " words, " +
              chip_->TakeNarration());
  }
}

void SimulatedAdapter::TraceAccess(const char* direction, std::uint16_t address,
                                   std::uint8_t value) {
  if (!Tracing()) {
    return;
  }
  char head[48];
  std::snprintf(head, sizeof head, "t=%u %s 0x%03X=0x%02X  ",
                static_cast<unsigned>(clock_.timeGetTime()), direction,
                static_cast<unsigned>(address), static_cast<unsigned>(value));
  std::string line = head;
  if (address == kControlRegister) {
    line += "control register (not wired)";
  } else if (address != kDataRegister && address != kStatusRegister) {
    line += "no such register";
  } else if (!connected_) {
    line += floatingStatusHigh_ ? "no adapter (status bit 6 floats at 1)"
                                : "no adapter (status bit 6 floats at 0)";
  } else {
    const PicPins pins = Lines();
    line += pins.vdd ? "VDD on  " : "VDD off ";
    line += pins.vpp ? "VPP on   " : "VPP off  ";
    line += pins.clock ? "RB6=1 " : "RB6=0 ";
    line += pins.data ? "RB7=1" : "RB7=0";
    if (!chip_) {
      line += "  no chip";
    } else {
      if (chip_->DataDrive() != PicDataDrive::Released) {
        line += " (chip drives)";
      }
      line += "  mode=";
      line += ModeName(chip_->CurrentMode());
      if (chip_->CurrentMode() == EmulatedPic::Mode::ProgramVerify) {
        char where[16];
        std::snprintf(where, sizeof where, " addr=0x%04X", static_cast<unsigned>(chip_->Address()));
        line += where;
      }
    }
  }
  if (!note_.empty()) {
    line += "  ";
    line += std::exchange(note_, std::string());
  }
  TraceLine(line);
}

}  // namespace vestra
