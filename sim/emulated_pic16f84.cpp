#include "sim/emulated_pic16f84.h"

#include <cstdio>
#include <utility>

namespace vestra {

namespace {

constexpr std::uint32_t kWordMask = 0x3FFF;
constexpr std::uint32_t kByteMask = 0xFF;
// Below configuration memory the counter's low bits pick the word (10 on a
// 1024-word part); the counter itself runs over 13 bits within each of the two
// spaces.
constexpr std::uint32_t kSpaceOffsetMask = 0x1FFF;
constexpr std::uint32_t kDataAddressMask = kDataMemoryBytes - 1;
constexpr std::uint32_t kIdLocationsEnd = kConfigMemoryStart + kPicIdLocations;

constexpr int kCommandBits = 6;
constexpr int kFrameBits = 16;
// In a 16-clock frame the payload starts after the start bit.
constexpr int kPayloadShift = 1;

enum Code : std::uint8_t {
  kLoadConfiguration = 0x00,
  kSetup1 = 0x01,
  kLoadData = 0x02,
  kLoadDataMemory = 0x03,
  kReadData = 0x04,
  kReadDataMemory = 0x05,
  kIncrementAddress = 0x06,
  kSetup2 = 0x07,
  kBeginEraseProgram = 0x08,
  kBulkEraseProgram = 0x09,
  kBulkEraseData = 0x0B,
  kBeginProgramOnly = 0x18,
};

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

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

std::uint32_t NextAddress(std::uint32_t address) {
  // Incrementing never crosses between program and configuration memory.
  const std::uint32_t space = address & ~kSpaceOffsetMask;
  return space | ((address + 1) & kSpaceOffsetMask);
}

}  // namespace

EmulatedPic16F84::EmulatedPic16F84(Clock& clock, PicOptions options)
    : clock_(clock),
      facts_(FactsOf(options.model)),
      programMask_(facts_.programWords - 1),
      cycleTimeMs_(options.cycleTimeMs),
      stuck_(std::move(options.stuckCells)),
      program_(options.program),
      id_(options.idLocations),
      config_(options.configWord & kWordMask),
      data_(options.dataMemory) {
  for (auto& word : program_) {
    word &= kWordMask;
  }
  for (auto& word : id_) {
    word &= kWordMask;
  }
  ApplyStuckCells();
}

const char* EmulatedPic16F84::CommandName(std::uint8_t code) {
  switch (code) {
    case kLoadConfiguration:
      return "load configuration";
    case kSetup1:
      return "code-protect disable set-up 1";
    case kLoadData:
      return "load data";
    case kLoadDataMemory:
      return "load data memory";
    case kReadData:
      return "read data";
    case kReadDataMemory:
      return "read data memory";
    case kIncrementAddress:
      return "increment address";
    case kSetup2:
      return "code-protect disable set-up 2";
    case kBeginEraseProgram:
      return "begin erase/programming";
    case kBulkEraseProgram:
      return "bulk erase program memory";
    case kBulkEraseData:
      return "bulk erase data memory";
    case kBeginProgramOnly:
      return "begin programming only";
    default:
      return "unknown, ignored";
  }
}

void EmulatedPic16F84::SetPins(const PicPins& pins) {
  const std::uint32_t now = clock_.timeGetTime();
  now_ = now;
  const PicPins old = pins_;
  pins_ = pins;
  const bool rising = !old.clock && pins.clock;
  const bool falling = old.clock && !pins.clock;
  const bool vppRaised = !old.vpp && pins.vpp;
  Settle(now, rising || falling || !pins.vpp || !pins.vdd);

  if (!pins.vdd) {
    if (mode_ != Mode::Off) {
      Leave();
      mode_ = Mode::Off;
      Note("power off");
    }
    return;
  }
  if (mode_ == Mode::Off) {
    mode_ = Mode::Run;
    Note("power on");
  }
  if (mode_ == Mode::ProgramVerify && !pins.vpp) {
    Leave();
    Note("left program/verify mode");
    return;
  }
  if (vppRaised) {
    // The published entry condition, held on both sides of the write.
    const bool quiet = old.vdd && !old.clock && !old.data && !pins.clock && !pins.data;
    if (quiet) {
      Enter();
      Note("entered program/verify mode");
    } else {
      Note("VPP raised without VDD settled and RB6, RB7 low: not entered");
    }
    return;
  }
  if (mode_ != Mode::ProgramVerify) {
    return;
  }
  if (rising) {
    RisingEdge();
  } else if (falling) {
    FallingEdge();
  }
}

void EmulatedPic16F84::Enter() {
  mode_ = Mode::ProgramVerify;
  address_ = 0;
  latch_ = kBlankWord;
  latchTarget_ = Target::Program;
  frame_ = Frame::Command;
  bitCount_ = 0;
  shift_ = 0;
  eraseStep_ = 0;
  bulkEraseArmed_.reset();
}

void EmulatedPic16F84::Leave() {
  mode_ = Mode::Run;
  frame_ = Frame::Command;
  bitCount_ = 0;
  shift_ = 0;
  drive_ = PicDataDrive::Released;
  releaseOnRise_ = false;
  eraseStep_ = 0;
  bulkEraseArmed_.reset();
}

void EmulatedPic16F84::RisingEdge() {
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

void EmulatedPic16F84::FallingEdge() {
  const std::uint32_t bit = pins_.data ? 1u : 0u;
  switch (frame_) {
    case Frame::Command:
      shift_ |= bit << bitCount_;
      if (++bitCount_ < kCommandBits) {
        if (narrate_) {
          Note("cmd bit " + std::to_string(bitCount_ - 1) + "=" + std::to_string(bit));
        }
        return;
      }
      ExecuteCommand(static_cast<std::uint8_t>(shift_));
      return;
    case Frame::Load:
      shift_ |= bit << bitCount_;
      if (++bitCount_ < kFrameBits) {
        if (narrate_) {
          Note("takes " + FrameBitName(bitCount_ - 1) + "=" + std::to_string(bit));
        }
        return;
      }
      FinishLoad();
      return;
    case Frame::Read:
      if (++bitCount_ < kFrameBits) {
        return;
      }
      frame_ = Frame::Command;
      bitCount_ = 0;
      shift_ = 0;
      releaseOnRise_ = true;
      ++wordsServed_;
      Note("read frame done");
      return;
  }
}

void EmulatedPic16F84::ExecuteCommand(std::uint8_t code) {
  bitCount_ = 0;
  shift_ = 0;
  frameCommand_ = code;
  const int step = eraseStep_;
  eraseStep_ = 0;
  Note("cmd " + Hex(code, 2) + " " + CommandName(code));
  switch (code) {
    case kLoadConfiguration:
      address_ = kConfigMemoryStart;
      latchTarget_ = Target::Program;
      frame_ = Frame::Load;
      break;
    case kLoadData:
      latchTarget_ = Target::Program;
      frame_ = Frame::Load;
      break;
    case kLoadDataMemory:
      latchTarget_ = Target::Data;
      frame_ = Frame::Load;
      break;
    case kReadData: {
      const std::uint32_t word = ReadWordAt(address_);
      readFrame_ = word << kPayloadShift;
      frame_ = Frame::Read;
      Note("word " + Hex(word, 4));
      break;
    }
    case kReadDataMemory: {
      const std::uint32_t byte = data_[address_ & kDataAddressMask];
      readFrame_ = byte << kPayloadShift;
      frame_ = Frame::Read;
      Note("byte " + Hex(byte, 2));
      break;
    }
    case kIncrementAddress:
      address_ = NextAddress(address_);
      break;
    case kSetup1:
      // At the configuration word it starts the code-protection disable
      // sequence on every part; elsewhere only the older parts' bulk erase.
      if (address_ == kConfigWordAddress || !facts_.bulkEraseCommands) {
        eraseStep_ = 1;
      }
      break;
    case kSetup2:
      if (step == 1) {
        eraseStep_ = 2;
        Note("erase armed");
      }
      break;
    case kBeginEraseProgram:
      if (step == 2) {
        StartCycle(address_ == kConfigWordAddress ? CycleKind::ChipErase
                   : latchTarget_ == Target::Data ? CycleKind::BulkEraseData
                                                  : CycleKind::BulkErase);
      } else {
        StartCycle(bulkEraseArmed_.value_or(CycleKind::EraseProgram));
      }
      bulkEraseArmed_.reset();
      break;
    case kBeginProgramOnly:
      StartCycle(CycleKind::ProgramOnly);
      break;
    case kBulkEraseProgram:
    case kBulkEraseData:
      if (!facts_.bulkEraseCommands) {
        Note("not a command of this part, ignored");
        break;
      }
      bulkEraseArmed_ = code == kBulkEraseProgram ? CycleKind::BulkErase : CycleKind::BulkEraseData;
      Note(code == kBulkEraseProgram ? "bulk erase of program memory armed"
                                     : "bulk erase of data memory armed");
      break;
    default:
      break;
  }
}

void EmulatedPic16F84::FinishLoad() {
  const std::uint32_t payload = shift_ >> kPayloadShift;
  latch_ = latchTarget_ == Target::Data ? payload & kByteMask : payload & kWordMask;
  frame_ = Frame::Command;
  bitCount_ = 0;
  shift_ = 0;
  if (narrate_) {
    Note("latched " + Hex(latch_, latchTarget_ == Target::Data ? 2 : 4) + " (" +
         CommandName(frameCommand_) + ")");
  }
}

void EmulatedPic16F84::StartCycle(CycleKind kind) {
  cycle_ = Cycle{kind, latchTarget_, now_, address_, latch_};
  if (!narrate_) {
    return;
  }
  std::string what;
  switch (kind) {
    case CycleKind::EraseProgram:
    case CycleKind::ProgramOnly:
      what = latchTarget_ == Target::Data
                 ? Hex(latch_, 2) + " -> data " + Hex(address_ & kDataAddressMask, 2)
                 : Hex(latch_, 4) + " -> " + Hex(address_, 4);
      break;
    case CycleKind::BulkErase:
      what = "program memory";
      break;
    case CycleKind::BulkEraseData:
      what = "data memory";
      break;
    case CycleKind::ChipErase:
      what = "whole chip (code-protect disable)";
      break;
  }
  Note("cycle " + what + ", " + std::to_string(cycleTimeMs_) + " ms");
}

void EmulatedPic16F84::Settle(std::uint32_t now, bool disturb) {
  if (!cycle_) {
    return;
  }
  // Unsigned difference: correct across the clock's wrap.
  if (now - cycle_->start >= cycleTimeMs_) {
    CompleteCycle();
  } else if (disturb) {
    InterruptCycle(now);
  }
}

void EmulatedPic16F84::CompleteCycle() {
  const Cycle cycle = *cycle_;
  cycle_.reset();
  const bool data = cycle.target == Target::Data;
  std::uint8_t* byte = &data_[cycle.address & kDataAddressMask];
  switch (cycle.kind) {
    case CycleKind::EraseProgram:
      if (data) {
        *byte = static_cast<std::uint8_t>(cycle.value);
      } else {
        Store(cycle.address, cycle.value);
      }
      ++wordsServed_;
      break;
    case CycleKind::ProgramOnly:
      // Programming without an erase can only clear bits.
      if (data) {
        *byte = static_cast<std::uint8_t>(*byte & cycle.value);
      } else if (const std::uint32_t* cell = WordCell(cycle.address)) {
        Store(cycle.address, *cell & cycle.value);
      }
      ++wordsServed_;
      break;
    case CycleKind::BulkErase:
      if (BulkEraseRefused()) {
        break;
      }
      program_.fill(kBlankWord);
      if (facts_.bulkEraseCommands && cycle.address >= kConfigMemoryStart) {
        id_.fill(kBlankWord);
      }
      ApplyStuckCells();
      break;
    case CycleKind::BulkEraseData:
      if (!BulkEraseRefused()) {
        data_.fill(kBlankDataByte);
      }
      break;
    case CycleKind::ChipErase:
      EraseChip();
      break;
  }
  if (!narrate_) {
    return;
  }
  if (cycle.kind == CycleKind::EraseProgram || cycle.kind == CycleKind::ProgramOnly) {
    const std::uint32_t* cell = WordCell(cycle.address);
    Note(data ? "cycle done, data " + Hex(cycle.address & kDataAddressMask, 2) + " holds " +
                    Hex(*byte, 2)
         : cell ? "cycle done, " + Hex(cycle.address, 4) + " holds " + Hex(*cell, 4)
                : "cycle done, no cell at " + Hex(cycle.address, 4));
  } else {
    Note("cycle done");
  }
}

void EmulatedPic16F84::InterruptCycle(std::uint32_t now) {
  const Cycle cycle = *cycle_;
  cycle_.reset();
  std::string left = "nothing changed";
  if (cycle.kind == CycleKind::EraseProgram) {
    // The erase half had run: the word is left blank.
    if (cycle.target == Target::Data) {
      data_[cycle.address & kDataAddressMask] = kBlankDataByte;
      left = "byte left 0xFF";
    } else {
      Store(cycle.address, kBlankWord);
      left = "word left erased";
    }
  }
  if (cycle.kind == CycleKind::EraseProgram || cycle.kind == CycleKind::ProgramOnly) {
    ++wordsServed_;
  }
  if (narrate_) {
    Note("cycle INTERRUPTED after " + std::to_string(now - cycle.start) + " ms, " + left);
  }
}

bool EmulatedPic16F84::BulkEraseRefused() const {
  return facts_.bulkEraseCommands && CodeProtected();
}

void EmulatedPic16F84::EraseChip() {
  program_.fill(kBlankWord);
  id_.fill(kBlankWord);
  config_ = kBlankWord;
  data_.fill(kBlankDataByte);
  ApplyStuckCells();
}

std::uint32_t EmulatedPic16F84::ReadWordAt(std::uint32_t address) const {
  if (address < kConfigMemoryStart) {
    return CodeProtected() ? 0 : program_[address & programMask_];
  }
  if (address < kIdLocationsEnd) {
    return id_[address - kConfigMemoryStart];
  }
  if (address == kConfigWordAddress) {
    return config_;
  }
  if (address == kDeviceIdAddress && facts_.deviceId) {
    return *facts_.deviceId;
  }
  return 0;
}

std::uint32_t* EmulatedPic16F84::WordCell(std::uint32_t address) {
  if (address < kConfigMemoryStart) {
    return &program_[address & programMask_];
  }
  if (address < kIdLocationsEnd) {
    return &id_[address - kConfigMemoryStart];
  }
  if (address == kConfigWordAddress) {
    return &config_;
  }
  return nullptr;
}

void EmulatedPic16F84::Store(std::uint32_t address, std::uint32_t value) {
  std::uint32_t* cell = WordCell(address);
  const std::uint32_t canonical = address < kConfigMemoryStart ? address & programMask_ : address;
  if (cell == nullptr || IsStuck(canonical)) {
    return;
  }
  value &= kWordMask;
  if (CodeProtected()) {
    if (address < kConfigMemoryStart) {
      return;
    }
    if (address == kConfigWordAddress) {
      // The protection bits cannot be set again except by the erase sequence.
      value &= *cell;
    }
  }
  *cell = value;
}

void EmulatedPic16F84::ApplyStuckCells() {
  for (const StuckCell& stuck : stuck_) {
    if (std::uint32_t* cell = WordCell(stuck.address)) {
      *cell = stuck.value & kWordMask;
    }
  }
}

bool EmulatedPic16F84::IsStuck(std::uint32_t address) const {
  for (const StuckCell& stuck : stuck_) {
    if (stuck.address == address) {
      return true;
    }
  }
  return false;
}

std::uint32_t EmulatedPic16F84::ProgramWord(std::uint32_t address) {
  Settle(clock_.timeGetTime(), false);
  return program_[address & programMask_];
}

std::uint32_t EmulatedPic16F84::IdLocation(std::uint32_t index) {
  Settle(clock_.timeGetTime(), false);
  return id_.at(index);
}

std::uint32_t EmulatedPic16F84::ConfigWord() {
  Settle(clock_.timeGetTime(), false);
  return config_;
}

std::uint8_t EmulatedPic16F84::DataByte(std::uint32_t address) {
  Settle(clock_.timeGetTime(), false);
  return data_[address & kDataAddressMask];
}

PicMemories EmulatedPic16F84::Memories() {
  Settle(clock_.timeGetTime(), false);
  return {program_, id_, config_, data_};
}

void EmulatedPic16F84::Note(const std::string& text) {
  if (!narrate_) {
    return;
  }
  if (!narration_.empty()) {
    narration_ += "; ";
  }
  narration_ += text;
}

std::string EmulatedPic16F84::TakeNarration() {
  return std::exchange(narration_, std::string());
}

}  // namespace vestra
