#include "sim/emulated_pic16f87xa.h"

#include <utility>

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kConfigCellMask = 0x0F;  // 16 cells built

// Configuration word bits; CP is the model's protection bit.
constexpr std::uint32_t kCp = 1u << 13;
constexpr std::uint32_t kCpd = 1u << 8;
constexpr std::uint32_t kOnlyChipEraseSets = kCp | kCpd;
constexpr std::uint32_t kReadAsOne = 0x1030;  // bits 12, 5:4

constexpr std::uint32_t kTprog1Ms = 1;
constexpr std::uint32_t kTprog2Ms = 8;
constexpr std::uint32_t kEraseMs = 8;

constexpr std::uint8_t kDecodedBits = 0x1F;

// The program counter's 13 bits: 0x1FFF increments to 0, the 4K-word parts
// repeating below that.
constexpr PicCellMap kCellMap{.programEnd = PicCellMap::ProgramEnd::WrapsAtCounterEnd,
                              .configCellMask = kConfigCellMask,
                              .dataProtectBit = kCpd,
                              .configReadAsOne = kReadAsOne};

enum Code : std::uint8_t {
  kBeginEraseProgramming = 0x08,
  kBulkEraseProgram = 0x09,
  kBulkEraseData = 0x0B,
  kEndProgramming = 0x17,
  kBeginProgramming = 0x18,
  kChipErase = 0x1F,
};

}  // namespace

EmulatedPic16F87xA::EmulatedPic16F87xA(Clock& clock, const PicOptions& options)
    : PicCellEmulator(clock, options, kCellMap) {}

SerialPicEmulator::EntryVerdict EmulatedPic16F87xA::JudgeEntry(const PicPins& before,
                                                               const PicPins& now) {
  return JudgeSupplyEntry(before, now, "RB6, RB7");
}

void EmulatedPic16F87xA::Enter() {
  latches_.Reset();
  latchTarget_ = Target::Program;
  loaded_ = false;
  awaitingEnd_ = false;
  armed_.reset();
}

void EmulatedPic16F87xA::Leave() {
  loaded_ = false;
  awaitingEnd_ = false;
  armed_.reset();
}

void EmulatedPic16F87xA::ExecuteCommand(std::uint8_t code) {
  Note("cmd " + HexValue(code, 2));
  const auto decoded = static_cast<std::uint8_t>(code & kDecodedBits);
  if (ExecuteSharedCommand(decoded)) {
    return;
  }
  switch (decoded) {
    case kBeginEraseProgramming:
      if (armed_) {
        const CycleKind kind = *armed_;
        armed_.reset();
        Begin(kind, kEraseMs, false, /*needsLoad=*/false);
      } else {
        Begin(
            latchTarget_ == Target::Data ? CycleKind::EraseWriteByte : CycleKind::EraseProgramBlock,
            kTprog2Ms, false);
      }
      break;
    case kBeginProgramming:
      Begin(latchTarget_ == Target::Data ? CycleKind::WriteByte : CycleKind::ProgramBlock,
            kTprog1Ms, true);
      break;
    case kBulkEraseProgram:
      armed_ = CycleKind::BulkEraseProgram;
      break;
    case kBulkEraseData:
      armed_ = CycleKind::BulkEraseData;
      break;
    case kEndProgramming:
      awaitingEnd_ = false;
      latches_.Reset();
      break;
    case kChipErase:
      Begin(CycleKind::ChipErase, kEraseMs, false, /*needsLoad=*/false);
      break;
    default:
      Note("unknown, ignored");
      break;
  }
}

void EmulatedPic16F87xA::TakeLoad(std::uint32_t payload) {
  loaded_ = true;
  const bool data = latchTarget_ == Target::Data;
  Note(latches_.Take(data, address_, Latched(payload)));
}

void EmulatedPic16F87xA::Begin(CycleKind kind, std::uint32_t lengthMs, bool endedByHost,
                               bool needsLoad) {
  if (awaitingEnd_) {
    Note("begin before end programming: ignored");
    return;
  }
  if (needsLoad && !loaded_) {
    Note("begin without a load since the last write: nothing done");
    return;
  }
  cycle_ = Cycle{kind, address_, latches_};
  if (needsLoad) {
    loaded_ = false;
    latches_.Reset();
  }
  awaitingEnd_ = endedByHost;
  StartCycleTimer(lengthMs);
  Note("cycle of " + std::to_string(lengthMs) + " ms at " + HexValue(address_, 4));
}

void EmulatedPic16F87xA::CompleteCycle() {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  const bool inConfig = cycle.address >= kConfigMemoryStart;
  switch (cycle.kind) {
    case CycleKind::EraseProgramBlock:
      WriteBlock(cycle, true);
      CountWordServed();
      break;
    case CycleKind::ProgramBlock:
      WriteBlock(cycle, false);
      CountWordServed();
      break;
    case CycleKind::EraseWriteByte:
    case CycleKind::WriteByte:
      WriteDataByte(cycle.address, cycle.latches.dataByte);
      CountWordServed();
      break;
    case CycleKind::BulkEraseProgram:
      if (!CodeProtected()) {
        EraseProgram(inConfig);
      }
      break;
    case CycleKind::BulkEraseData:
      if (!DataProtected()) {
        EraseData();
      }
      break;
    case CycleKind::ChipErase:
      EraseChip(inConfig);
      break;
  }
  Note("cycle done");
}

void EmulatedPic16F87xA::InterruptCycle(std::uint32_t elapsedMs) {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  if (cycle.kind == CycleKind::EraseProgramBlock) {
    EraseBlock(cycle.address);
  } else if (cycle.kind == CycleKind::EraseWriteByte) {
    WriteDataByte(cycle.address, kBlankDataByte);
  }
  if (cycle.kind != CycleKind::BulkEraseProgram && cycle.kind != CycleKind::BulkEraseData &&
      cycle.kind != CycleKind::ChipErase) {
    CountWordServed();
  }
  Note("cycle INTERRUPTED after " + std::to_string(elapsedMs) + " ms");
}

void EmulatedPic16F87xA::EraseBlock(std::uint32_t address) {
  if (address >= kConfigMemoryStart || CodeProtected()) {
    return;
  }
  const std::uint32_t first = Latches::GroupStart(address & programMask_);
  for (std::uint32_t slot = 0; slot < Latches::kSlots; ++slot) {
    program_[first + slot] = kBlankWord;
  }
}

void EmulatedPic16F87xA::WriteBlock(const Cycle& cycle, bool erase) {
  const auto combine = [erase](std::uint32_t old, std::uint32_t word) {
    // Programming without an erase can only clear bits.
    return erase ? word : old & word;
  };
  if (cycle.address < kConfigMemoryStart) {
    if (CodeProtected()) {
      return;
    }
    const std::uint32_t first = Latches::GroupStart(cycle.address & programMask_);
    for (std::uint32_t slot = 0; slot < Latches::kSlots; ++slot) {
      program_[first + slot] = combine(program_[first + slot], cycle.latches.words[slot]);
    }
    return;
  }
  const std::uint32_t cell = cycle.address & kConfigCellMask;
  if (cell == (kConfigWordAddress & kConfigCellMask)) {
    const std::uint32_t word = combine(config_, cycle.latches.WordFor(cell));
    config_ = AsConfigReads((word & ~kOnlyChipEraseSets) | (word & config_ & kOnlyChipEraseSets));
  } else {
    for (std::uint32_t slot = 0; slot < kPicIdLocations; ++slot) {
      id_[slot] = combine(id_[slot], cycle.latches.words[slot]);
    }
  }
}

}  // namespace vestra
