#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/pic_model.h"

namespace vestra {

// What every emulated family shares: the supply and VPP pins and the mode they
// put the chip in, the serial frames on RB6/RB7, the timing of a cycle, and the
// trace. A family decides when the chip enters program/verify mode, what each
// command does, and what a cycle leaves behind.
//
// The frames are the same on every family (LSb first, data taken on the falling
// clock edge): a 6-bit command; a 16-clock load frame whose payload starts after
// the start bit; a 16-clock read frame that the chip drives bit by bit from the
// rising edges, its stop bit held on RB7 until the next rising edge so that a
// host that samples after the sixteenth falling edge still sees it.
//
// A cycle runs from the command that starts it for its length on the clock. It
// is finished by the first SetPins (or look inside) at or after that time; a
// clock edge, VPP dropping or VDD going off before then interrupts it, and the
// family decides what an interrupted cycle leaves.
class SerialPicEmulator : public EmulatedPic {
 public:
  void SetPins(const PicPins& pins) final;
  PicDataDrive DataDrive() const final { return drive_; }
  Mode CurrentMode() const final { return mode_; }
  std::uint32_t Address() const final { return address_; }
  const PicPins& Pins() const final { return pins_; }
  std::uint64_t WordsServed() const final { return wordsServed_; }
  const PicModelFacts& Facts() const final { return facts_; }
  void SetNarration(bool on) final { narrate_ = on; }
  std::string TakeNarration() final;

 protected:
  SerialPicEmulator(Clock& clock, const PicModelFacts& facts);

  // What a change of the pins means outside program/verify mode.
  struct EntryVerdict {
    enum class Kind { NoEntry, Enters, Refused };
    Kind kind = Kind::NoEntry;
    std::string why;  // for the trace, when refused

    static EntryVerdict Entered() { return {Kind::Enters, {}}; }
    static EntryVerdict Refused(std::string why) { return {Kind::Refused, std::move(why)}; }
  };
  enum class SupplyOrder { VppFirst, VddFirst };
  // The order the supplies came on in, when this write is the one that has
  // both on after one of them alone; nothing for any other write.
  static std::optional<SupplyOrder> SupplyOrderAt(const PicPins& before, const PicPins& now);
  // Clock and data low on both sides of the write, as every family asks at entry.
  static bool LinesLowAround(const PicPins& before, const PicPins& now) {
    return !before.clock && !before.data && !now.clock && !now.data;
  }
  // Entry as the later families take it: in either supply order, with the clock
  // and data lines (`lines` in the trace) low on both sides of the write that
  // brings the second supply on.
  static EntryVerdict JudgeSupplyEntry(const PicPins& before, const PicPins& now,
                                       const std::string& lines);
  virtual EntryVerdict JudgeEntry(const PicPins& before, const PicPins& now) = 0;
  // Called after the mode, the address (0) and the frames are set for entry.
  virtual void Enter() = 0;
  // Called after the frames are reset on the way out of program/verify mode.
  virtual void Leave() = 0;
  virtual void ExecuteCommand(std::uint8_t code) = 0;
  // The 15 frame bits after the start bit of a load frame, bit 0 first.
  virtual void TakeLoad(std::uint32_t payload) = 0;
  virtual void CompleteCycle() = 0;
  virtual void InterruptCycle(std::uint32_t elapsedMs) = 0;

  // The next 16 clocks carry a load frame.
  void ExpectLoad();
  // The next 16 clocks send `payload` in frame bits 1 and up.
  void SendRead(std::uint32_t payload);
  void StartCycleTimer(std::uint32_t lengthMs);
  bool CycleRunning() const { return cycleRunning_; }
  // Finishes a cycle whose time has passed, without disturbing one that has not.
  void SettleNow();
  void CountWordServed() { ++wordsServed_; }
  // The clock at the current SetPins, and when VDD last came on.
  std::uint32_t Now() const { return now_; }
  std::uint32_t PoweredAt() const { return poweredAt_; }

  void Note(const std::string& text);
  bool Narrating() const { return narrate_; }

  const PicModelFacts& facts_;
  std::uint32_t address_ = 0;

 private:
  enum class Frame { Command, Load, Read };

  void EnterMode();
  void LeaveMode();
  void RisingEdge();
  void FallingEdge();
  void ResetFrame();
  // Finishes a pending cycle whose time has passed; interrupts it when `disturb`
  // and it has not.
  void Settle(std::uint32_t now, bool disturb);

  Clock& clock_;
  PicPins pins_;
  std::uint32_t now_ = 0;
  std::uint32_t poweredAt_ = 0;
  Mode mode_ = Mode::Off;
  Frame frame_ = Frame::Command;
  int bitCount_ = 0;
  std::uint32_t shift_ = 0;
  std::uint32_t readFrame_ = 0;  // the 16 frame bits of a read, bit 0 first
  PicDataDrive drive_ = PicDataDrive::Released;
  bool releaseOnRise_ = false;
  bool cycleRunning_ = false;
  std::uint32_t cycleStart_ = 0;
  std::uint32_t cycleLengthMs_ = 0;
  std::uint64_t wordsServed_ = 0;
  bool narrate_ = false;
  std::string narration_;
};

}  // namespace vestra
