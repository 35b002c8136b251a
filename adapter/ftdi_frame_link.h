#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "adapter/ftdi_device.h"
#include "adapter/pin_map.h"
#include "device/clock.h"
#include "device/frame_link.h"
#include "device/process_end_guard.h"

namespace vestra {

inline constexpr const char* kUsbAdapterLost = "The USB adapter stopped answering during the job.";
inline constexpr const char* kUsbAdapterNotSetUp = "The USB adapter cannot be set up.";

// The board on an FTDI chip in synchronous bit-bang mode. Every pin update is
// one byte; the frames are collected and sent in one transfer when a pass needs
// an answer (a read), has to wait for the chip, or leaves programming mode, and
// the pins sampled in that transfer come back with it. A pass that promises
// sequential reads gets up to kReadAheadWords words per transfer; a pass that
// writes word after word takes each word's read-back late, so that it goes
// out with the next word's load and cycle.
class FtdiFrameLink final : public FrameLink, public IdleOnEnd {
 public:
  // The words a verify or read pass gets per transfer.
  static constexpr std::size_t kReadAheadWords = 32;

  // Takes an opened device and brings its pins up showing the board nothing
  // but the idle state. Throws FailureMessage when the device does not take
  // its settings.
  FtdiFrameLink(std::unique_ptr<FtdiDevice> device, const PinMap& pins, Clock& clock);
  // Leaves programming mode if the job did not, and closes the device with the
  // pins driving the idle state.
  ~FtdiFrameLink() override;
  FtdiFrameLink(const FtdiFrameLink&) = delete;
  FtdiFrameLink& operator=(const FtdiFrameLink&) = delete;

  // Programming voltage off, then everything off, in one transfer and at once;
  // nothing queued goes out. Never throws; does nothing once the device is gone.
  void SetIdleNow() noexcept;
  // The process's end (a signal, exit, an uncaught exception) sets the board
  // idle while the link lives. A USB transfer is not async-signal-safe the way
  // the parallel port's single ioctl is; it is still the only way to reach the
  // board, and a process that is ending has nothing left to protect from it.
  void SetLinesIdleNow() noexcept override { SetIdleNow(); }
  void GuardWith(ProcessEndGuard& guard) { registration_.emplace(guard.Register(*this)); }

  void WriteDataWord(std::uint32_t word) override;
  std::uint32_t ReadDataWord() override;
  void ReadDataWordLater(const std::function<void(std::uint32_t)>& take) override;
  void SettleReads() override;
  void ExpectSequentialReads(std::size_t words) override;
  void WaitMs(std::int32_t ms) override;
  void EnterProgrammingMode(EntryOrder order = EntryOrder::VddFirst) override;
  void LeaveProgrammingMode() override;
  void CheckHardware() override;
  void PrepareProgrammer(ProgramImage& image) override;

 protected:
  void SendCode(std::uint8_t code) override;

 private:
  // Where a pass that promised sequential reads stands in the frames already
  // sent for it.
  enum class AheadStep { None, AfterFrame, AfterIncrement, AfterRead };

  void Queue(const LineLevels& levels);
  // Samples the pins as the last queued update left them.
  void Sample();
  void QueueBit(bool bit);
  void QueueCommand(std::uint8_t code);
  // Queues a read frame; its 16 samples are taken after each falling edge.
  void QueueReadFrame();
  // Sends what is queued and takes the samples in; decodes the read frames.
  void Flush();
  void Exchange(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& samples);
  [[noreturn]] void Lost(const char* what, int code);
  // A call that does not fit the reads sent ahead.
  void LeaveReadAhead();
  void Busy(std::int32_t ms);
  // The reads still owed go out as queued, their answers to no one.
  void DropOwed();

  std::unique_ptr<FtdiDevice> device_;
  PinMap pins_;
  Clock& clock_;
  bool connected_ = false;
  // The constructor has finished: from then on a lost board may have left the
  // chip half written.
  bool setUp_ = false;
  LineLevels levels_ = kIdleLevels;
  std::vector<std::uint8_t> out_;
  // Read indexes of the samples wanted from the queued bytes, in order.
  std::vector<std::size_t> sampleAt_;
  // The data line at each sample taken, oldest first, not yet used.
  std::deque<bool> samples_;
  std::size_t framesQueued_ = 0;
  std::deque<std::uint32_t> words_;
  // Whoever waits for the first frames queued, which ride along with what the
  // pass sends next.
  std::vector<std::function<void(std::uint32_t)>> owed_;
  std::size_t promisedReads_ = 0;
  AheadStep ahead_ = AheadStep::None;
  // Let go of in the destructor before the device closes; last, so that it
  // would go first anyway.
  std::optional<ProcessEndGuard::Registration> registration_;
};

}  // namespace vestra
