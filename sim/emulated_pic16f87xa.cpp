#include "sim/emulated_pic16f87xa.h"

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kWordMask = 0x3FFF;
constexpr std::uint32_t kByteMask = 0xFF;
// The program counter's 13 bits: 0x1FFF increments to 0.
constexpr std::uint32_t kProgramCounterMask = 0x1FFF;
constexpr std::uint32_t kConfigCellMask = 0x0F;  // 16 cells built
constexpr std::uint32_t kSpaceOffsetMask = 0x1FFF;
constexpr std::uint32_t kSlotMask = 0x07;

// Configuration word bits.
constexpr std::uint32_t kCp = 1u << 13;
constexpr std::uint32_t kCpd = 1u << 8;
constexpr std::uint32_t kOnlyChipEraseSets = kCp | kCpd;
constexpr std::uint32_t kReadAsOne = 0x1030;  // bits 12, 5:4

constexpr std::uint32_t kTprog1Ms = 1;
constexpr std::uint32_t kTprog2Ms = 8;
constexpr std::uint32_t kEraseMs = 8;

constexpr std::uint8_t kDecodedBits = 0x1F;

enum Code : std::uint8_t {
  kLoadConfiguration = 0x00,
  kLoadData = 0x02,
  kLoadDataMemory = 0x03,
  kReadData = 0x04,
  kReadDataMemory = 0x05,
  kIncrementAddress = 0x06,
  kBeginEraseProgramming = 0x08,
  kBulkEraseProgram = 0x09,
  kBulkEraseData = 0x0B,
  kEndProgramming = 0x17,
  kBeginProgramming = 0x18,
  kChipErase = 0x1F,
};

}  // namespace

EmulatedPic16F87xA::EmulatedPic16F87xA(Clock& clock, const PicOptions& options)
    : SerialPicEmulator(clock, FactsOf(options.model)),
      programMask_(facts_.programWords - 1),
      dataMask_(facts_.dataBytes - 1),
      program_(options.program),
      id_(options.idLocations),
      config_((options.configWord & kWordMask) | kReadAsOne),
      data_(options.dataMemory) {
  for (auto& word : program_) {
    word &= kWordMask;
  }
  for (auto& word : id_) {
    word &= kWordMask;
  }
  ResetLatches();
}

bool EmulatedPic16F87xA::CodeProtected() const {
  return (config_ & kCp) == 0;
}
bool EmulatedPic16F87xA::DataProtected() const {
  return (config_ & kCpd) == 0;
}

SerialPicEmulator::EntryVerdict EmulatedPic16F87xA::JudgeEntry(const PicPins& before,
                                                               const PicPins& now) {
  const bool linesLow = !before.clock && !before.data && !now.clock && !now.data;
  const bool vppFirst = !before.vdd && before.vpp && now.vdd && now.vpp;
  const bool vddFirst = before.vdd && !before.vpp && now.vpp;
  if (!vppFirst && !vddFirst) {
    return {};
  }
  if (!linesLow) {
    return {EntryVerdict::Kind::Refused, "RB6, RB7 not held low at entry: not entered"};
  }
  return {EntryVerdict::Kind::Enters, {}};
}

void EmulatedPic16F87xA::ResetLatches() {
  slots_.fill(kBlankWord);
  dataLatch_ = kBlankDataByte;
}

void EmulatedPic16F87xA::Enter() {
  ResetLatches();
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
  switch (code & kDecodedBits) {
    case kLoadConfiguration:
      address_ = kConfigMemoryStart;
      latchTarget_ = Target::Program;
      ExpectLoad();
      break;
    case kLoadData:
      latchTarget_ = Target::Program;
      ExpectLoad();
      break;
    case kLoadDataMemory:
      latchTarget_ = Target::Data;
      ExpectLoad();
      break;
    case kReadData: {
      const std::uint32_t word = ReadWordAt(address_);
      SendRead(word);
      Note("word " + HexValue(word, 4));
      break;
    }
    case kReadDataMemory: {
      const std::uint32_t byte = DataProtected() ? 0 : data_[address_ & dataMask_];
      SendRead(byte);
      Note("byte " + HexValue(byte, 2));
      break;
    }
    case kIncrementAddress:
      if (address_ < kConfigMemoryStart) {
        address_ = (address_ + 1) & kProgramCounterMask;
      } else {
        address_ = kConfigMemoryStart | ((address_ + 1) & kSpaceOffsetMask);
      }
      break;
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
      ResetLatches();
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
  if (latchTarget_ == Target::Data) {
    dataLatch_ = payload & kByteMask;
    Note("latched data " + HexValue(dataLatch_, 2));
    return;
  }
  slots_[address_ & kSlotMask] = payload & kWordMask;
  Note("latched " + HexValue(payload & kWordMask, 4) + " in slot " +
       std::to_string(address_ & kSlotMask));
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
  cycle_ = Cycle{kind, address_, slots_, dataLatch_};
  if (needsLoad) {
    loaded_ = false;
    ResetLatches();
  }
  awaitingEnd_ = endedByHost;
  StartCycleTimer(lengthMs);
  Note("cycle of " + std::to_string(lengthMs) + " ms at " + HexValue(address_, 4));
}

void EmulatedPic16F87xA::CompleteCycle() {
  const Cycle cycle = *cycle_;
  cycle_.reset();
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
      if (!DataProtected()) {
        data_[cycle.address & dataMask_] = static_cast<std::uint8_t>(cycle.dataLatch);
      }
      CountWordServed();
      break;
    case CycleKind::BulkEraseProgram:
      if (!CodeProtected()) {
        program_.fill(kBlankWord);
        if (inConfig) {
          id_.fill(kBlankWord);
        }
      }
      break;
    case CycleKind::BulkEraseData:
      if (!DataProtected()) {
        data_.fill(kBlankDataByte);
      }
      break;
    case CycleKind::ChipErase:
      program_.fill(kBlankWord);
      config_ = kBlankWord;
      data_.fill(kBlankDataByte);
      if (inConfig) {
        id_.fill(kBlankWord);
      }
      break;
  }
  Note("cycle done");
}

void EmulatedPic16F87xA::InterruptCycle(std::uint32_t elapsedMs) {
  const Cycle cycle = *cycle_;
  cycle_.reset();
  if (cycle.kind == CycleKind::EraseProgramBlock) {
    EraseBlock(cycle.address);
  } else if (cycle.kind == CycleKind::EraseWriteByte && !DataProtected()) {
    data_[cycle.address & dataMask_] = kBlankDataByte;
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
  const std::uint32_t first = address & programMask_ & ~kSlotMask;
  for (std::uint32_t slot = 0; slot < kLatchSlots; ++slot) {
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
    const std::uint32_t first = cycle.address & programMask_ & ~kSlotMask;
    for (std::uint32_t slot = 0; slot < kLatchSlots; ++slot) {
      program_[first + slot] = combine(program_[first + slot], cycle.slots[slot]);
    }
    return;
  }
  const std::uint32_t cell = cycle.address & kConfigCellMask;
  if (cell == (kConfigWordAddress & kConfigCellMask)) {
    const std::uint32_t word = combine(config_, cycle.slots[cell & kSlotMask]);
    config_ = (word & ~kOnlyChipEraseSets) | (word & config_ & kOnlyChipEraseSets) | kReadAsOne;
  } else {
    for (std::uint32_t slot = 0; slot < kPicIdLocations; ++slot) {
      id_[slot] = combine(id_[slot], cycle.slots[slot]);
    }
  }
}

std::uint32_t EmulatedPic16F87xA::ReadWordAt(std::uint32_t address) const {
  if (address < kConfigMemoryStart) {
    return CodeProtected() ? 0 : program_[address & programMask_];
  }
  const std::uint32_t cell = address & kConfigCellMask;
  if (cell < kPicIdLocations) {
    return id_[cell];
  }
  if (cell == (kDeviceIdAddress & kConfigCellMask)) {
    return facts_.deviceId.value_or(0);
  }
  if (cell == (kConfigWordAddress & kConfigCellMask)) {
    return config_;
  }
  return 0;
}

std::uint32_t EmulatedPic16F87xA::ProgramWord(std::uint32_t address) {
  SettleNow();
  return program_[address & programMask_];
}

std::uint32_t EmulatedPic16F87xA::IdLocation(std::uint32_t index) {
  SettleNow();
  return id_.at(index);
}

std::uint32_t EmulatedPic16F87xA::ConfigWord() {
  SettleNow();
  return config_;
}

std::uint8_t EmulatedPic16F87xA::DataByte(std::uint32_t address) {
  SettleNow();
  return data_[address & dataMask_];
}

PicMemories EmulatedPic16F87xA::Memories() {
  SettleNow();
  return {program_, id_, config_, data_};
}

}  // namespace vestra
