#include "sim/emulated_pic16f84.h"

#include <algorithm>
#include <utility>

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kProgramOnlyMs = 4;

constexpr std::uint32_t kWordMask = 0x3FFF;

// Below configuration memory the counter's low bits pick the word (10 on a
// 1024-word part); the counter itself runs over 13 bits within each of the two
// spaces, and nothing in configuration memory repeats.
constexpr PicCellMap kCellMap{};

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

}  // namespace

EmulatedPic16F84::EmulatedPic16F84(Clock& clock, PicOptions options)
    : PicCellEmulator(clock, options, kCellMap),
      cycleTimeMs_(options.cycleTimeMs),
      stuck_(std::move(options.stuckCells)) {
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

SerialPicEmulator::EntryVerdict EmulatedPic16F84::JudgeEntry(const PicPins& before,
                                                             const PicPins& now) {
  if (before.vpp || !now.vpp) {
    return {};
  }
  // The published entry condition, held on both sides of the write.
  if (before.vdd && LinesLowAround(before, now)) {
    return EntryVerdict::Entered();
  }
  return EntryVerdict::Refused("VPP raised without VDD settled and RB6, RB7 low: not entered");
}

void EmulatedPic16F84::Enter() {
  latch_ = kBlankWord;
  latchTarget_ = Target::Program;
  eraseStep_ = 0;
  bulkEraseArmed_.reset();
}

void EmulatedPic16F84::Leave() {
  eraseStep_ = 0;
  bulkEraseArmed_.reset();
}

void EmulatedPic16F84::ExecuteCommand(std::uint8_t code) {
  frameCommand_ = code;
  const int step = eraseStep_;
  eraseStep_ = 0;
  Note("cmd " + HexValue(code, 2) + " " + CommandName(code));
  if (ExecuteSharedCommand(code)) {
    return;
  }
  switch (code) {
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

void EmulatedPic16F84::TakeLoad(std::uint32_t payload) {
  latch_ = Latched(payload);
  if (Narrating()) {
    Note("latched " + HexValue(latch_, latchTarget_ == Target::Data ? 2 : 4) + " (" +
         CommandName(frameCommand_) + ")");
  }
}

void EmulatedPic16F84::StartCycle(CycleKind kind) {
  cycle_ = Cycle{kind, latchTarget_, address_, latch_};
  // The 'F84A's program-only cycle takes 4 ms at most (DS30262E table 5-1),
  // however long its erase/program cycle is made.
  const std::uint32_t lengthMs =
      kind == CycleKind::ProgramOnly ? std::min(cycleTimeMs_, kProgramOnlyMs) : cycleTimeMs_;
  StartCycleTimer(lengthMs);
  if (!Narrating()) {
    return;
  }
  std::string what;
  switch (kind) {
    case CycleKind::EraseProgram:
    case CycleKind::ProgramOnly:
      what = latchTarget_ == Target::Data
                 ? HexValue(latch_, 2) + " -> data " + HexValue(address_ & dataMask_, 2)
                 : HexValue(latch_, 4) + " -> " + HexValue(address_, 4);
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
  Note("cycle " + what + ", " + std::to_string(lengthMs) + " ms");
}

void EmulatedPic16F84::CompleteCycle() {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  const bool data = cycle.target == Target::Data;
  std::uint8_t* byte = &DataCell(cycle.address);
  switch (cycle.kind) {
    case CycleKind::EraseProgram:
      if (data) {
        *byte = static_cast<std::uint8_t>(cycle.value);
      } else {
        Store(cycle.address, cycle.value);
      }
      CountWordServed();
      break;
    case CycleKind::ProgramOnly:
      // Programming without an erase can only clear bits.
      if (data) {
        *byte = static_cast<std::uint8_t>(*byte & cycle.value);
      } else if (const std::uint32_t* cell = WordCell(cycle.address)) {
        Store(cycle.address, *cell & cycle.value);
      }
      CountWordServed();
      break;
    case CycleKind::BulkErase:
      if (BulkEraseRefused()) {
        break;
      }
      EraseProgram(facts_.bulkEraseCommands && cycle.address >= kConfigMemoryStart);
      ApplyStuckCells();
      break;
    case CycleKind::BulkEraseData:
      if (!BulkEraseRefused()) {
        EraseData();
      }
      break;
    case CycleKind::ChipErase:
      EraseChip(/*idsToo=*/true);
      ApplyStuckCells();
      break;
  }
  if (!Narrating()) {
    return;
  }
  if (cycle.kind == CycleKind::EraseProgram || cycle.kind == CycleKind::ProgramOnly) {
    const std::uint32_t* cell = WordCell(cycle.address);
    Note(data ? "cycle done, data " + HexValue(cycle.address & dataMask_, 2) + " holds " +
                    HexValue(*byte, 2)
         : cell ? "cycle done, " + HexValue(cycle.address, 4) + " holds " + HexValue(*cell, 4)
                : "cycle done, no cell at " + HexValue(cycle.address, 4));
  } else {
    Note("cycle done");
  }
}

void EmulatedPic16F84::InterruptCycle(std::uint32_t elapsedMs) {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  std::string left = "nothing changed";
  if (cycle.kind == CycleKind::EraseProgram) {
    // The erase half had run: the word is left blank.
    if (cycle.target == Target::Data) {
      DataCell(cycle.address) = kBlankDataByte;
      left = "byte left 0xFF";
    } else {
      Store(cycle.address, kBlankWord);
      left = "word left erased";
    }
  }
  if (cycle.kind == CycleKind::EraseProgram || cycle.kind == CycleKind::ProgramOnly) {
    CountWordServed();
  }
  if (Narrating()) {
    Note("cycle INTERRUPTED after " + std::to_string(elapsedMs) + " ms, " + left);
  }
}

bool EmulatedPic16F84::BulkEraseRefused() const {
  return facts_.bulkEraseCommands && CodeProtected();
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

}  // namespace vestra
