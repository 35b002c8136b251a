#include "sim/emulated_pic16f62xa.h"

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kWordMask = 0x3FFF;
constexpr std::uint32_t kByteMask = 0xFF;
// Sixteen cells of configuration memory are built; the rest repeat them.
constexpr std::uint32_t kConfigCellMask = 0x0F;
constexpr std::uint32_t kSpaceOffsetMask = 0x1FFF;

// Configuration word bits.
constexpr std::uint32_t kCp = 1u << 13;
constexpr std::uint32_t kReadAsOne = 0x1E00;  // bits 12:9
constexpr std::uint32_t kCpd = 1u << 8;
constexpr std::uint32_t kMclre = 1u << 5;
constexpr std::uint32_t kFoscBits = 0x13;  // FOSC2 at bit 4, FOSC1:0 at bits 1:0
// FOSC 100 and 101: the internal oscillator, with or without CLKOUT.
constexpr std::uint32_t kIntoscNoClkout = 0x10;
constexpr std::uint32_t kIntoscClkout = 0x11;

constexpr std::uint32_t kTprogMs = 4;
constexpr std::uint32_t kTdprogMs = 6;
constexpr std::uint32_t kTeraMs = 6;

// Bits 5:4 are don't care, except that begin programming is 0x08 with bit 4 clear.
constexpr std::uint8_t kDecodedBits = 0x0F;
constexpr std::uint8_t kBeginProgrammingBits = 0x1F;

enum Code : std::uint8_t {
  kLoadConfiguration = 0x00,
  kLoadData = 0x02,
  kLoadDataMemory = 0x03,
  kReadData = 0x04,
  kReadDataMemory = 0x05,
  kIncrementAddress = 0x06,
  kBeginProgramming = 0x08,
  kBulkEraseProgram = 0x09,
  kBulkEraseData = 0x0B,
};

}  // namespace

EmulatedPic16F62xA::EmulatedPic16F62xA(Clock& clock, const PicOptions& options)
    : SerialPicEmulator(clock, FactsOf(options.model)),
      programMask_(facts_.programWords - 1),
      dataMask_(facts_.dataBytes - 1),
      program_(options.program),
      id_(options.idLocations),
      config_((options.configWord & kWordMask) | kReadAsOne),
      data_(options.dataMemory),
      deviceIdRead_(options.deviceIdRead) {
  for (auto& word : program_) {
    word &= kWordMask;
  }
  for (auto& word : id_) {
    word &= kWordMask;
  }
}

bool EmulatedPic16F62xA::CodeProtected() const {
  return (config_ & kCp) == 0;
}
bool EmulatedPic16F62xA::DataProtected() const {
  return (config_ & kCpd) == 0;
}

bool EmulatedPic16F62xA::RunsWithoutMclr() const {
  const std::uint32_t fosc = config_ & kFoscBits;
  return (fosc == kIntoscNoClkout || fosc == kIntoscClkout) && (config_ & kMclre) == 0;
}

SerialPicEmulator::EntryVerdict EmulatedPic16F62xA::JudgeEntry(const PicPins& before,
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
  if (vddFirst && RunsWithoutMclr()) {
    return {EntryVerdict::Kind::Refused,
            "VPP raised after VDD on a chip with internal oscillator and MCLR as I/O: it runs its "
            "program, not entered"};
  }
  return {EntryVerdict::Kind::Enters, {}};
}

void EmulatedPic16F62xA::Enter() {
  latch_ = kBlankWord;
  latchTarget_ = Target::Program;
  loaded_ = false;
}

void EmulatedPic16F62xA::Leave() {
  loaded_ = false;
}

void EmulatedPic16F62xA::ExecuteCommand(std::uint8_t code) {
  const auto decoded = static_cast<std::uint8_t>(code & kDecodedBits);
  if (decoded == kBeginProgramming && (code & kBeginProgrammingBits) != kBeginProgramming) {
    Note("cmd " + HexValue(code, 2) + " unknown, ignored");
    return;
  }
  Note("cmd " + HexValue(code, 2));
  switch (decoded) {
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
        address_ = (address_ + 1) & programMask_;
      } else {
        address_ = kConfigMemoryStart | ((address_ + 1) & kSpaceOffsetMask);
      }
      break;
    case kBeginProgramming:
      if (!loaded_) {
        Note("begin without a load: nothing programmed");
        break;
      }
      loaded_ = false;
      StartCycle({CycleKind::Write, latchTarget_, address_, latch_, false, false},
                 latchTarget_ == Target::Data ? kTdprogMs : kTprogMs);
      latch_ = kBlankWord;
      break;
    case kBulkEraseProgram:
      StartCycle({CycleKind::BulkEraseProgram, Target::Program, address_, 0,
                  address_ >= kConfigMemoryStart, DataProtected()},
                 kTeraMs);
      break;
    case kBulkEraseData:
      StartCycle({CycleKind::BulkEraseData, Target::Data, address_, 0, false, false}, kTeraMs);
      break;
    default:
      Note("unknown, ignored");
      break;
  }
}

void EmulatedPic16F62xA::TakeLoad(std::uint32_t payload) {
  latch_ = latchTarget_ == Target::Data ? payload & kByteMask : payload & kWordMask;
  loaded_ = true;
  Note("latched " + HexValue(latch_, latchTarget_ == Target::Data ? 2 : 4));
}

void EmulatedPic16F62xA::StartCycle(const Cycle& cycle, std::uint32_t lengthMs) {
  cycle_ = cycle;
  StartCycleTimer(lengthMs);
  Note("cycle of " + std::to_string(lengthMs) + " ms at " + HexValue(cycle.address, 4));
}

void EmulatedPic16F62xA::CompleteCycle() {
  const Cycle cycle = *cycle_;
  cycle_.reset();
  switch (cycle.kind) {
    case CycleKind::Write:
      if (cycle.target == Target::Data) {
        if (!DataProtected()) {
          data_[cycle.address & dataMask_] = static_cast<std::uint8_t>(cycle.value);
        }
      } else {
        WriteWord(cycle.address, cycle.value);
      }
      CountWordServed();
      break;
    case CycleKind::BulkEraseProgram:
      program_.fill(kBlankWord);
      config_ = kBlankWord;
      if (cycle.idsToo) {
        id_.fill(kBlankWord);
      }
      if (cycle.dataToo) {
        data_.fill(kBlankDataByte);
      }
      break;
    case CycleKind::BulkEraseData:
      data_.fill(kBlankDataByte);
      break;
  }
  Note("cycle done");
}

void EmulatedPic16F62xA::InterruptCycle(std::uint32_t elapsedMs) {
  const Cycle cycle = *cycle_;
  cycle_.reset();
  if (cycle.kind == CycleKind::Write) {
    if (cycle.target == Target::Data && !DataProtected()) {
      data_[cycle.address & dataMask_] = kBlankDataByte;
    }
    CountWordServed();
  }
  Note("cycle INTERRUPTED after " + std::to_string(elapsedMs) + " ms");
}

void EmulatedPic16F62xA::WriteWord(std::uint32_t address, std::uint32_t value) {
  // Programming without an erase can only clear bits.
  if (address < kConfigMemoryStart) {
    if (!CodeProtected()) {
      program_[address & programMask_] &= value;
    }
    return;
  }
  const std::uint32_t cell = address & kConfigCellMask;
  if (cell < kPicIdLocations) {
    id_[cell] &= value;
  } else if (cell == (kConfigWordAddress & kConfigCellMask)) {
    config_ = (config_ & value) | kReadAsOne;
  }
}

std::uint32_t EmulatedPic16F62xA::ReadWordAt(std::uint32_t address) const {
  if (address < kConfigMemoryStart) {
    return CodeProtected() ? 0 : program_[address & programMask_];
  }
  const std::uint32_t cell = address & kConfigCellMask;
  if (cell < kPicIdLocations) {
    return id_[cell];
  }
  if (cell == (kDeviceIdAddress & kConfigCellMask)) {
    return deviceIdRead_.value_or(facts_.deviceId.value_or(0));
  }
  if (cell == (kConfigWordAddress & kConfigCellMask)) {
    return config_;
  }
  return 0;
}

std::uint32_t EmulatedPic16F62xA::ProgramWord(std::uint32_t address) {
  SettleNow();
  return program_[address & programMask_];
}

std::uint32_t EmulatedPic16F62xA::IdLocation(std::uint32_t index) {
  SettleNow();
  return id_.at(index);
}

std::uint32_t EmulatedPic16F62xA::ConfigWord() {
  SettleNow();
  return config_;
}

std::uint8_t EmulatedPic16F62xA::DataByte(std::uint32_t address) {
  SettleNow();
  return data_[address & dataMask_];
}

PicMemories EmulatedPic16F62xA::Memories() {
  SettleNow();
  return {program_, id_, config_, data_};
}

}  // namespace vestra
