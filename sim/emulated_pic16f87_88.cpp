#include "sim/emulated_pic16f87_88.h"

#include <utility>

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kConfigCellMask = 0x1F;  // 32 cells built
constexpr std::uint32_t kRowWords = 32;

// CONFIG1 bits that only a chip erase sets again; CP is the model's protection bit.
constexpr std::uint32_t kCp = 1u << 13;
constexpr std::uint32_t kCpd = 1u << 8;
constexpr std::uint32_t kOnlyChipEraseSets = kCp | kCpd;
// CONFIG2 implements bits 1:0.
constexpr std::uint32_t kConfig2ReadAsOne = 0x3FFC;

// VPP must follow VDD within 250 us; one tick of the millisecond clock is as
// close as the model can look.
constexpr std::uint32_t kVppAfterVddMaxMs = 1;

constexpr std::uint32_t kTprog1Ms = 1;
constexpr std::uint32_t kTprog2Ms = 1;
constexpr std::uint32_t kTprog3Ms = 2;
constexpr std::uint32_t kTprog4Ms = 8;

constexpr std::uint8_t kDecodedBits = 0x1F;

// Program memory's 4K words repeat at 0x1000-0x1FFF, and 0x1FFF increments to
// 0x2000.
constexpr PicCellMap kCellMap{.programEnd = PicCellMap::ProgramEnd::RunsIntoConfiguration,
                              .configCellMask = kConfigCellMask,
                              .dataProtectBit = kCpd};

enum Code : std::uint8_t {
  kLoadConfiguration = 0x00,
  kBeginErase = 0x08,
  kBulkEraseProgram = 0x09,
  kBulkEraseData = 0x0B,
  kEndProgramming = 0x17,
  kBeginProgramming = 0x18,
  kChipErase = 0x1F,
};

}  // namespace

EmulatedPic16F87_88::EmulatedPic16F87_88(Clock& clock, const PicOptions& options)
    : PicCellEmulator(clock, options, kCellMap) {
  config2_ |= kConfig2ReadAsOne;
}

SerialPicEmulator::EntryVerdict EmulatedPic16F87_88::JudgeEntry(const PicPins& before,
                                                                const PicPins& now) {
  const EntryVerdict verdict = JudgeSupplyEntry(before, now, "RB6, RB7");
  if (verdict.kind == EntryVerdict::Kind::Enters &&
      SupplyOrderAt(before, now) == SupplyOrder::VddFirst &&
      Now() - PoweredAt() > kVppAfterVddMaxMs) {
    return EntryVerdict::Refused("VPP came " + std::to_string(Now() - PoweredAt()) +
                                 " ms after VDD (at most 250 us allowed): not entered");
  }
  return verdict;
}

void EmulatedPic16F87_88::Enter() {
  latches_.Reset();
  latchTarget_ = Target::Program;
  loaded_ = false;
  awaitingEnd_ = false;
  discardNextLoad_ = false;
  armed_.reset();
}

void EmulatedPic16F87_88::Leave() {
  awaitingEnd_ = false;
  armed_.reset();
}

void EmulatedPic16F87_88::ExecuteCommand(std::uint8_t code) {
  Note("cmd " + HexValue(code, 2));
  const auto decoded = static_cast<std::uint8_t>(code & kDecodedBits);
  if (decoded == kLoadConfiguration) {
    // The word of a load configuration is not latched.
    discardNextLoad_ = true;
  }
  if (ExecuteSharedCommand(decoded)) {
    return;
  }
  switch (decoded) {
    case kBeginErase:
      if (armed_) {
        const CycleKind kind = *armed_;
        armed_.reset();
        Begin(kind, kTprog3Ms);
      } else {
        Begin(latchTarget_ == Target::Data ? CycleKind::EraseByte : CycleKind::EraseRow, kTprog2Ms);
      }
      break;
    case kBeginProgramming:
      Begin(latchTarget_ == Target::Data ? CycleKind::WriteByte : CycleKind::ProgramGroup,
            kTprog1Ms);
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
      Begin(CycleKind::ChipErase, kTprog4Ms, /*needsLoad=*/false);
      // Timed inside: nothing to end.
      awaitingEnd_ = false;
      break;
    default:
      Note("unknown, ignored");
      break;
  }
}

void EmulatedPic16F87_88::TakeLoad(std::uint32_t payload) {
  loaded_ = true;
  const bool data = latchTarget_ == Target::Data;
  if (!data && discardNextLoad_) {
    discardNextLoad_ = false;
    Note("load configuration word discarded");
    return;
  }
  Note(latches_.Take(data, address_, Latched(payload)));
}

void EmulatedPic16F87_88::Begin(CycleKind kind, std::uint32_t lengthMs, bool needsLoad) {
  if (awaitingEnd_) {
    Note("begin before end programming: ignored");
    return;
  }
  if (needsLoad && !loaded_) {
    Note("begin without a load since entry: nothing done");
    return;
  }
  cycle_ = Cycle{kind, address_, latches_};
  latches_.Reset();
  awaitingEnd_ = true;
  StartCycleTimer(lengthMs);
  Note("cycle of " + std::to_string(lengthMs) + " ms at " + HexValue(address_, 4));
}

void EmulatedPic16F87_88::CompleteCycle() {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  const bool inConfig = cycle.address >= kConfigMemoryStart;
  switch (cycle.kind) {
    case CycleKind::ProgramGroup:
      ProgramGroup(cycle);
      CountWordServed();
      break;
    case CycleKind::WriteByte:
      WriteDataByte(cycle.address, cycle.latches.dataByte);
      CountWordServed();
      break;
    case CycleKind::EraseRow:
      EraseRow(cycle.address);
      break;
    case CycleKind::EraseByte:
      WriteDataByte(cycle.address, kBlankDataByte);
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

void EmulatedPic16F87_88::InterruptCycle(std::uint32_t elapsedMs) {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  if (cycle.kind == CycleKind::ProgramGroup || cycle.kind == CycleKind::WriteByte) {
    CountWordServed();
  }
  Note("cycle INTERRUPTED after " + std::to_string(elapsedMs) + " ms, nothing changed");
}

void EmulatedPic16F87_88::ProgramGroup(const Cycle& cycle) {
  // Programming without an erase can only clear bits.
  if (cycle.address < kConfigMemoryStart) {
    if (CodeProtected()) {
      return;
    }
    const std::uint32_t first = Latches::GroupStart(cycle.address & programMask_);
    for (std::uint32_t slot = 0; slot < Latches::kSlots; ++slot) {
      program_[first + slot] &= cycle.latches.words[slot];
    }
    return;
  }
  const std::uint32_t cell = cycle.address & kConfigCellMask;
  if (cell < kPicIdLocations) {
    for (std::uint32_t slot = 0; slot < Latches::kSlots; ++slot) {
      id_[slot] &= cycle.latches.words[slot];
    }
  } else if (cell == (kConfigWordAddress & kConfigCellMask)) {
    const std::uint32_t word = cycle.latches.WordFor(cell);
    config_ = (word & ~kOnlyChipEraseSets) | (word & config_ & kOnlyChipEraseSets);
  } else if (cell == (kConfigWord2Address & kConfigCellMask)) {
    config2_ = cycle.latches.WordFor(cell) | kConfig2ReadAsOne;
  }
}

void EmulatedPic16F87_88::EraseRow(std::uint32_t address) {
  if (address >= kConfigMemoryStart) {
    id_.fill(kBlankWord);
    return;
  }
  if (CodeProtected()) {
    return;
  }
  const std::uint32_t first = address & programMask_ & ~(kRowWords - 1);
  for (std::uint32_t word = first; word < first + kRowWords; ++word) {
    program_[word] = kBlankWord;
  }
}

}  // namespace vestra
