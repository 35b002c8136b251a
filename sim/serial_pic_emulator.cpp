#include "sim/serial_pic_emulator.h"

#include <utility>

namespace vestra {

namespace {

constexpr int kCommandBits = 6;
constexpr int kFrameBits = 16;
// In a 16-clock frame the payload starts after the start bit.
constexpr int kPayloadShift = 1;

// Names a bit of a 16-clock data frame for the trace.
std::string FrameBitName(int index) {
  if (index == 0) {
    return "start bit";
  }
  if (index == kFrameBits - 1) {
    return "stop bit";
  }
  return "data bit " + std::to_string(index - kPayloadShift);
}

}  // namespace

SerialPicEmulator::SerialPicEmulator(Clock& clock, const PicModelFacts& facts)
    : facts_(facts), clock_(clock) {}

void SerialPicEmulator::SetPins(const PicPins& pins) {
  const std::uint32_t now = clock_.timeGetTime();
  now_ = now;
  const PicPins old = pins_;
  pins_ = pins;
  const bool rising = !old.clock && pins.clock;
  const bool falling = old.clock && !pins.clock;
  Settle(now, rising || falling || !pins.vpp || !pins.vdd);

  if (!pins.vdd) {
    if (mode_ != Mode::Off) {
      LeaveMode();
      mode_ = Mode::Off;
      Note("power off");
    }
    return;
  }
  if (mode_ == Mode::Off) {
    mode_ = Mode::Run;
    poweredAt_ = now;
    Note("power on");
  }
  if (mode_ == Mode::ProgramVerify && !pins.vpp) {
    LeaveMode();
    Note("left program/verify mode");
    return;
  }
  if (mode_ != Mode::ProgramVerify) {
    const EntryVerdict verdict = JudgeEntry(old, pins);
    if (verdict.kind == EntryVerdict::Kind::Enters) {
      EnterMode();
      Note("entered program/verify mode");
    } else if (verdict.kind == EntryVerdict::Kind::Refused) {
      Note(verdict.why);
    }
    return;
  }
  if (rising) {
    RisingEdge();
  } else if (falling) {
    FallingEdge();
  }
}

std::optional<SerialPicEmulator::SupplyOrder> SerialPicEmulator::SupplyOrderAt(
    const PicPins& before, const PicPins& now) {
  if (!before.vdd && before.vpp && now.vdd && now.vpp) {
    return SupplyOrder::VppFirst;
  }
  if (before.vdd && !before.vpp && now.vpp) {
    return SupplyOrder::VddFirst;
  }
  return std::nullopt;
}

SerialPicEmulator::EntryVerdict SerialPicEmulator::JudgeSupplyEntry(const PicPins& before,
                                                                    const PicPins& now,
                                                                    const std::string& lines) {
  if (!SupplyOrderAt(before, now)) {
    return {};
  }
  if (!LinesLowAround(before, now)) {
    return EntryVerdict::Refused(lines + " not held low at entry: not entered");
  }
  return EntryVerdict::Entered();
}

void SerialPicEmulator::EnterMode() {
  mode_ = Mode::ProgramVerify;
  address_ = 0;
  ResetFrame();
  Enter();
}

void SerialPicEmulator::LeaveMode() {
  mode_ = Mode::Run;
  ResetFrame();
  drive_ = PicDataDrive::Released;
  releaseOnRise_ = false;
  Leave();
}

void SerialPicEmulator::ResetFrame() {
  frame_ = Frame::Command;
  bitCount_ = 0;
  shift_ = 0;
}

void SerialPicEmulator::RisingEdge() {
  if (releaseOnRise_) {
    drive_ = PicDataDrive::Released;
    releaseOnRise_ = false;
  }
  if (frame_ != Frame::Read) {
    return;
  }
  const bool bit = (readFrame_ >> bitCount_) & 1u;
  drive_ = bit ? PicDataDrive::DrivesHigh : PicDataDrive::DrivesLow;
  if (narrate_) {
    Note("sends " + FrameBitName(bitCount_) + "=" + (bit ? "1" : "0"));
  }
}

void SerialPicEmulator::FallingEdge() {
  const std::uint32_t bit = pins_.data ? 1u : 0u;
  switch (frame_) {
    case Frame::Command: {
      shift_ |= bit << bitCount_;
      if (++bitCount_ < kCommandBits) {
        if (narrate_) {
          Note("cmd bit " + std::to_string(bitCount_ - 1) + "=" + std::to_string(bit));
        }
        return;
      }
      const auto code = static_cast<std::uint8_t>(shift_);
      ResetFrame();
      ExecuteCommand(code);
      return;
    }
    case Frame::Load: {
      shift_ |= bit << bitCount_;
      if (++bitCount_ < kFrameBits) {
        if (narrate_) {
          Note("takes " + FrameBitName(bitCount_ - 1) + "=" + std::to_string(bit));
        }
        return;
      }
      const std::uint32_t payload = shift_ >> kPayloadShift;
      ResetFrame();
      TakeLoad(payload);
      return;
    }
    case Frame::Read:
      if (++bitCount_ < kFrameBits) {
        return;
      }
      ResetFrame();
      releaseOnRise_ = true;
      ++wordsServed_;
      Note("read frame done");
      return;
  }
}

void SerialPicEmulator::ExpectLoad() {
  frame_ = Frame::Load;
}

void SerialPicEmulator::SendRead(std::uint32_t payload) {
  readFrame_ = payload << kPayloadShift;
  frame_ = Frame::Read;
}

void SerialPicEmulator::StartCycleTimer(std::uint32_t lengthMs) {
  cycleRunning_ = true;
  cycleStart_ = now_;
  cycleLengthMs_ = lengthMs;
}

void SerialPicEmulator::SettleNow() {
  Settle(clock_.timeGetTime(), false);
}

void SerialPicEmulator::Settle(std::uint32_t now, bool disturb) {
  if (!cycleRunning_) {
    return;
  }
  // Unsigned difference: correct across the clock's wrap.
  const std::uint32_t elapsed = now - cycleStart_;
  if (elapsed >= cycleLengthMs_) {
    cycleRunning_ = false;
    CompleteCycle();
  } else if (disturb) {
    cycleRunning_ = false;
    InterruptCycle(elapsed);
  }
}

void SerialPicEmulator::Note(const std::string& text) {
  if (!narrate_) {
    return;
  }
  if (!narration_.empty()) {
    narration_ += "; ";
  }
  narration_ += text;
}

std::string SerialPicEmulator::TakeNarration() {
  return std::exchange(narration_, std::string());
}

}  // namespace vestra
