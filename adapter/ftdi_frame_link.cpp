#include "adapter/ftdi_frame_link.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/failure_message.h"

namespace vestra {

namespace {

constexpr int kCommandBits = 6;
constexpr int kWordBits = 14;
constexpr int kFrameBits = 16;
// In bit-bang mode the FT232R moves its pins at a rate derived from the baud
// rate: libftdi multiplies the value by 4 once bit-bang mode is on, and the
// chip updates the pins at up to 16 times the result. 15625 keeps the fastest
// reading of that at 1 MHz, so that no update comes less than 1 us after the
// one before: the chip's setup and hold times (100 ns) and its
// command-to-data delay (1 us) all take at most one update. Synchronous mode
// is slower still, as every byte waits for its sample to be taken.
constexpr int kBitBangBaud = 15625;
// Samples come back as soon as they are taken, not after the default 16 ms.
constexpr std::uint8_t kLatencyMs = 1;
// The chip wants 5 us after the programming voltage rises before the first
// clock edge: this many updates of 1 us or more.
constexpr int kVppHoldUpdates = 8;
// How long a transfer may take before the board counts as gone: far beyond
// the largest batch at the slowest pin rate.
constexpr std::uint32_t kAnswerTimeoutMs = 1000;

constexpr const char* kRetrySetUp = "\nUnplug the board, plug it in again and retry.";

constexpr const char* kUnknownState =
    "\nThe chip's state is unknown: connect the board again, then run ERASE or PROGRAMMING "
    "again.";

}  // namespace

FtdiFrameLink::FtdiFrameLink(std::unique_ptr<FtdiDevice> device, const PinMap& pins, Clock& clock)
    : device_(std::move(device)), pins_(pins), clock_(clock) {
  const auto check = [this](int code, const char* what) {
    if (code < 0) {
      const std::string reason = device_->ErrorString();
      device_->Close();
      throw FailureMessage(kUsbAdapterNotSetUp,
                           std::string(what) + " failed: " + reason + kRetrySetUp);
    }
  };
  check(device_->SetLatencyTimer(kLatencyMs), "setting the latency timer");
  check(device_->Purge(), "emptying the buffers");
  // Switching a bit mode on drives the output pins from the chip's output
  // latch at once, and the latch is all zeros after power-up: on the classic
  // board that is supply and programming voltage on with the clock high. So the
  // mode goes on first with no pin an output (the board sees the pins float:
  // the FT232R's pull-ups make that idle on the classic board, a direct board's
  // own pull-downs on its switch lines do there), one byte puts the idle state
  // into the latch, and only then do the pins become outputs, showing that
  // state from the start.
  check(device_->SetBitMode(0x00, kBitModeSyncBitBang), "switching to bit-bang mode");
  // After the bit mode: libftdi scales the rate for bit-bang mode only once
  // it knows the mode is on.
  check(device_->SetBaudRate(kBitBangBaud), "setting the pin rate");
  connected_ = true;
  std::vector<std::uint8_t> samples;
  Exchange({OutputByte(pins_, kIdleLevels)}, samples);
  check(device_->SetBitMode(OutputMask(pins_), kBitModeSyncBitBang), "enabling the outputs");
  setUp_ = true;
}

FtdiFrameLink::~FtdiFrameLink() {
  if (connected_ && levels_ != kIdleLevels) {
    try {
      words_.clear();
      ahead_ = AheadStep::None;
      LeaveProgrammingMode();
    } catch (const FailureMessage&) {
      // The board is gone; there is nothing left to switch off.
    }
  }
  // The lines are idle now; an ending from here on must not reach into the
  // device while it closes.
  registration_.reset();
  // The pins keep driving the idle state: handing them back to the serial
  // port would make them UART lines, whose resting levels are not every
  // board's idle state.
  device_->Close();
}

void FtdiFrameLink::SetIdleNow() noexcept {
  out_.clear();
  sampleAt_.clear();
  samples_.clear();
  words_.clear();
  owed_.clear();
  framesQueued_ = 0;
  ahead_ = AheadStep::None;
  promisedReads_ = 0;
  if (!connected_) {
    return;
  }
  LineLevels vppOff = levels_;
  vppOff.vppOn = false;
  const std::vector<std::uint8_t> bytes{OutputByte(pins_, vppOff), OutputByte(pins_, kIdleLevels)};
  levels_ = kIdleLevels;
  std::vector<std::uint8_t> samples(bytes.size());
  if (device_->WriteSubmit(bytes) < 0) {
    return;
  }
  // The samples are read only so that the transfer completes; a board that
  // went away stops the loop at its first error.
  std::size_t got = 0;
  const std::uint32_t start = clock_.timeGetTime();
  while (got < samples.size() && clock_.timeGetTime() - start < kAnswerTimeoutMs) {
    const int n = device_->ReadData(samples.data() + got, static_cast<int>(samples.size() - got));
    if (n < 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  device_->TransferDone();
}

void FtdiFrameLink::Queue(const LineLevels& levels) {
  levels_ = levels;
  out_.push_back(OutputByte(pins_, levels));
}

void FtdiFrameLink::Sample() {
  // Synchronous bit-bang mode reads the pins before it puts out each byte, so
  // the pins as a byte left them come back with the byte after it.
  sampleAt_.push_back(out_.size());
}

void FtdiFrameLink::QueueBit(bool bit) {
  // The chip latches the data line on the falling clock edge; the line is set
  // with the rising one, a whole update (1 us or more) before.
  LineLevels levels = levels_;
  levels.dataReleased = bit;
  levels.clockHigh = true;
  Queue(levels);
  levels.clockHigh = false;
  Queue(levels);
}

void FtdiFrameLink::QueueCommand(std::uint8_t code) {
  for (int i = 0; i < kCommandBits; ++i) {
    QueueBit((code & (1u << i)) != 0);
  }
  // Released with the clock low: the update that keeps the chip's 1 us
  // between a command and its data, or the next command.
  LineLevels levels = levels_;
  levels.dataReleased = true;
  Queue(levels);
}

void FtdiFrameLink::QueueReadFrame() {
  LineLevels levels = levels_;
  levels.dataReleased = true;
  for (int i = 0; i < kFrameBits; ++i) {
    // The chip puts each bit out on the rising edge; it is sampled once the
    // clock is low again, as the parallel port does.
    levels.clockHigh = true;
    Queue(levels);
    levels.clockHigh = false;
    Queue(levels);
    Sample();
  }
  Queue(levels);
  ++framesQueued_;
}

void FtdiFrameLink::Flush() {
  if (out_.empty() && sampleAt_.empty()) {
    return;
  }
  while (!sampleAt_.empty() && sampleAt_.back() >= out_.size()) {
    // The last state's sample needs one more byte: the same state again.
    out_.push_back(OutputByte(pins_, levels_));
  }
  std::vector<std::uint8_t> in;
  const std::vector<std::uint8_t> bytes = std::exchange(out_, {});
  const std::vector<std::size_t> wanted = std::exchange(sampleAt_, {});
  const std::size_t frames = std::exchange(framesQueued_, 0);
  Exchange(bytes, in);
  for (const std::size_t at : wanted) {
    samples_.push_back(DataLineHigh(pins_, in[at]));
  }
  // The late reads were queued before any other: a read that is answered at
  // once goes out the moment it is queued.
  const std::vector<std::function<void(std::uint32_t)>> owed = std::exchange(owed_, {});
  std::vector<std::uint32_t> late;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    std::uint32_t word = 0;
    // Frame bit 0 is the start bit and bit 15 the stop bit.
    for (int bit = 0; bit < kFrameBits; ++bit) {
      if (samples_.front() && bit >= 1 && bit <= kWordBits) {
        word |= 1u << (bit - 1);
      }
      samples_.pop_front();
    }
    if (frame < owed.size()) {
      late.push_back(word);
    } else {
      words_.push_back(word);
    }
  }
  for (std::size_t n = 0; n < owed.size(); ++n) {
    owed[n](late[n]);
  }
}

void FtdiFrameLink::Exchange(const std::vector<std::uint8_t>& bytes,
                             std::vector<std::uint8_t>& samples) {
  if (!connected_) {
    Lost("sending", kFtdiDeviceUnavailable);
  }
  const int sent = device_->WriteSubmit(bytes);
  if (sent < 0) {
    Lost("sending", sent);
  }
  samples.assign(bytes.size(), 0);
  std::size_t got = 0;
  const std::uint32_t start = clock_.timeGetTime();
  while (got < samples.size()) {
    const int n = device_->ReadData(samples.data() + got, static_cast<int>(samples.size() - got));
    if (n < 0) {
      Lost("reading the pins", n);
    }
    got += static_cast<std::size_t>(n);
    if (n == 0 && clock_.timeGetTime() - start >= kAnswerTimeoutMs) {
      Lost("waiting for the pins", kFtdiDeviceUnavailable);
    }
  }
  const int done = device_->TransferDone();
  if (done < 0) {
    Lost("finishing the transfer", done);
  }
}

void FtdiFrameLink::Lost(const char* what, int code) {
  const std::string reason = device_->ErrorString();
  // One try at switching off, for a device that is still there but stopped
  // answering in time; one that has gone fails at once.
  SetIdleNow();
  connected_ = false;
  const std::string detail =
      std::string(what) + " failed (libftdi " + std::to_string(code) + ": " + reason + ")";
  if (!setUp_) {
    // Nothing has reached the chip yet: its state is what it was.
    device_->Close();
    throw FailureMessage(kUsbAdapterNotSetUp, detail + kRetrySetUp);
  }
  throw FailureMessage(kUsbAdapterLost, detail + kUnknownState);
}

void FtdiFrameLink::LeaveReadAhead() {
  if (ahead_ == AheadStep::AfterFrame && words_.empty()) {
    ahead_ = AheadStep::None;
  }
  if (ahead_ != AheadStep::None) {
    // The chip has been clocked past what the pass asked for; a write now
    // would land at the wrong address.
    throw FailureMessage("The USB adapter's frames went out of step.",
                         "a pass broke off its sequential reads without leaving programming "
                         "mode; this is a fault in Vestra, please report it." +
                             std::string(kUnknownState));
  }
}

void FtdiFrameLink::SendCode(std::uint8_t code) {
  if (!words_.empty() && ahead_ == AheadStep::AfterFrame &&
      code == static_cast<std::uint8_t>(Command::IncrementAddress)) {
    ahead_ = AheadStep::AfterIncrement;
    return;
  }
  if (ahead_ == AheadStep::AfterIncrement && code == static_cast<std::uint8_t>(Command::ReadData)) {
    ahead_ = AheadStep::AfterRead;
    return;
  }
  LeaveReadAhead();
  QueueCommand(code);
}

void FtdiFrameLink::WriteDataWord(std::uint32_t word) {
  LeaveReadAhead();
  QueueBit(false);  // start bit
  for (int i = 0; i < kWordBits; ++i) {
    QueueBit((word & (1u << i)) != 0);
  }
  QueueBit(false);  // stop bit
  LineLevels levels = levels_;
  levels.dataReleased = true;
  Queue(levels);
}

std::uint32_t FtdiFrameLink::ReadDataWord() {
  if (ahead_ == AheadStep::AfterRead) {
    const std::uint32_t word = words_.front();
    words_.pop_front();
    ahead_ = AheadStep::AfterFrame;
    promisedReads_ -= promisedReads_ > 0 ? 1 : 0;
    return word;
  }
  LeaveReadAhead();
  QueueReadFrame();
  if (promisedReads_ > 1) {
    const std::size_t extra = std::min(promisedReads_ - 1, kReadAheadWords - 1);
    for (std::size_t i = 0; i < extra; ++i) {
      QueueCommand(static_cast<std::uint8_t>(Command::IncrementAddress));
      QueueCommand(static_cast<std::uint8_t>(Command::ReadData));
      QueueReadFrame();
    }
  }
  Flush();
  const std::uint32_t word = words_.front();
  words_.pop_front();
  if (promisedReads_ > 0) {
    --promisedReads_;
    ahead_ = AheadStep::AfterFrame;
  }
  return word;
}

void FtdiFrameLink::ReadDataWordLater(const std::function<void(std::uint32_t)>& take) {
  LeaveReadAhead();
  QueueReadFrame();
  owed_.push_back(take);
}

void FtdiFrameLink::DropOwed() {
  for (auto& take : owed_) {
    take = [](std::uint32_t) {};
  }
}

void FtdiFrameLink::SettleReads() {
  if (!owed_.empty()) {
    Flush();
  }
}

void FtdiFrameLink::ExpectSequentialReads(std::size_t words) {
  LeaveReadAhead();
  promisedReads_ = words;
}

void FtdiFrameLink::Busy(std::int32_t ms) {
  if (ms <= 0) {
    return;
  }
  const std::uint32_t start = clock_.timeGetTime();
  while (clock_.timeGetTime() - start < static_cast<std::uint32_t>(ms)) {
  }
}

void FtdiFrameLink::WaitMs(std::int32_t ms) {
  LeaveReadAhead();
  // The wait counts from the moment the last update reached the pins, which is
  // when its samples are back.
  Flush();
  Busy(ms);
}

void FtdiFrameLink::EnterProgrammingMode(EntryOrder order) {
  // Entering again restarts the chip at address 0: words read ahead go, and
  // so do answers still owed, which no pass is waiting for any more.
  words_.clear();
  DropOwed();
  ahead_ = AheadStep::None;
  // Clock and data are held low throughout; the chip takes them as the
  // program/verify pattern when the last of the two voltages rises.
  const LineLevels off{false, false, false, false};
  const LineLevels supplyOnly{false, false, true, false};
  const LineLevels vppOnly{false, false, false, true};
  const LineLevels both{false, false, true, true};
  switch (order) {
    case EntryOrder::VppFirst:
      // With the supply off first, the chip starts from power-up with MCLR
      // already at the programming voltage and never runs its program.
      Queue(vppOnly);
      WaitMs(kTransitionMs);
      break;
    case EntryOrder::VddThenVppAtOnce:
      // A fresh rise of the supply, then the programming voltage on the very
      // next update: one pin period, far inside the chip's 250 us.
      Queue(off);
      WaitMs(kTransitionMs);
      Queue(supplyOnly);
      break;
    case EntryOrder::VddFirst:
      // Supply first with the programming voltage off; the chip enters when
      // the voltage rises.
      Queue(supplyOnly);
      WaitMs(kTransitionMs);
      break;
  }
  for (int i = 0; i < kVppHoldUpdates; ++i) {
    Queue(both);
  }
  if (order != EntryOrder::VddFirst) {
    WaitMs(kEntryHoldMs);
  }
}

void FtdiFrameLink::LeaveProgrammingMode() {
  // A pass that leaves has stopped listening: a read still owed goes out with
  // the leave and its answer is dropped.
  DropOwed();
  words_.clear();
  ahead_ = AheadStep::None;
  promisedReads_ = 0;
  // Programming voltage off before the supply, never the other way round.
  LineLevels levels = levels_;
  levels.dataReleased = false;
  levels.clockHigh = false;
  levels.vppOn = false;
  Queue(levels);
  WaitMs(kTransitionMs);
  levels.supplyOn = false;
  Queue(levels);
  Flush();
}

void FtdiFrameLink::CheckHardware() {
  LeaveReadAhead();
  LineLevels levels = levels_;
  levels.dataReleased = true;
  levels.supplyOn = true;
  Queue(levels);
  WaitMs(kTransitionMs);
  Sample();
  levels.dataReleased = false;
  Queue(levels);
  Sample();
  Flush();
  const bool released = samples_.front();
  samples_.pop_front();
  const bool pulled = samples_.front();
  samples_.pop_front();
  const std::string dataIn = "DBUS" + std::to_string(pins_.dataIn.bit);
  const std::string dataOut = "DBUS" + std::to_string(pins_.dataOut.bit);
  if (!released) {
    throw FailureMessage(kHardwareFaultMessage,
                         "first reading, data line released: " + dataIn +
                             " reads it low where it should be high\nNo board on the USB "
                             "adapter, no power on it, a wrong --adapter, or something holds "
                             "the chip's data line (RB7) low.");
  }
  if (pulled) {
    throw FailureMessage(kHardwareFaultMessage,
                         "second reading, data line pulled low by " + dataOut + ": " + dataIn +
                             " reads it high where it should be low\nThe line does not follow " +
                             dataOut + ": check the wiring (" + dataOut + " to the board's D0, " +
                             dataIn +
                             " to its status output), the adapter's pin map and the "
                             "board's supply.");
  }
  LeaveProgrammingMode();
}

void FtdiFrameLink::PrepareProgrammer(ProgramImage& image) {
  LeaveReadAhead();
  Queue(kIdleLevels);
  CheckHardware();
  image.fill(kBlankWord);
}

}  // namespace vestra
