#include "sim/emulated_pic12f6xx.h"

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kWordMask = 0x3FFF;
constexpr std::uint32_t kByteMask = 0xFF;
// The program counter's 13 bits: 0x1FFF increments to 0.
constexpr std::uint32_t kProgramCounterMask = 0x1FFF;
// Thirty-two cells of configuration memory are built; the rest repeat them.
constexpr std::uint32_t kConfigCellMask = 0x1F;
constexpr std::uint32_t kSpaceOffsetMask = 0x1FFF;

// Configuration word bits.
constexpr std::uint32_t kReadAsZero = 0x0E00;                      // bits 11:9
constexpr std::uint32_t kErasedConfig = kWordMask & ~kReadAsZero;  // 0x31FF
constexpr std::uint32_t kCpd = 1u << 8;
constexpr std::uint32_t kCp = 1u << 7;
constexpr std::uint32_t kMclre = 1u << 5;
constexpr std::uint32_t kFoscBits = 0x07;
// FOSC 100 and 101: the internal oscillator, with or without CLKOUT.
constexpr std::uint32_t kIntoscNoClkout = 0x04;
constexpr std::uint32_t kIntoscClkout = 0x05;

// TPROG1's 2.5 ms for a flash word, in the clock's whole milliseconds.
constexpr std::uint32_t kTprog1ProgramMs = 3;
constexpr std::uint32_t kTprog1DataMs = 6;
constexpr std::uint32_t kTprog2Ms = 2;
constexpr std::uint32_t kTeraMs = 8;

// Bits 5:4 are don't care, except on the three codes decoded whole.
constexpr std::uint8_t kDecodedBits = 0x0F;

enum Code : std::uint8_t {
  kLoadConfiguration = 0x00,
  kLoadData = 0x02,
  kLoadDataMemory = 0x03,
  kReadData = 0x04,
  kReadDataMemory = 0x05,
  kIncrementAddress = 0x06,
  kBeginProgramming = 0x08,
  kBulkEraseProgram = 0x09,
  kEndProgramming = 0x0A,
  kBulkEraseData = 0x0B,
  kBeginProgrammingOnly = 0x18,
};

}  // namespace

EmulatedPic12F6xx::EmulatedPic12F6xx(Clock& clock, const PicOptions& options)
    : SerialPicEmulator(clock, FactsOf(options.model)),
      programMask_(facts_.programWords - 1),
      dataMask_(facts_.dataBytes - 1),
      program_(options.program),
      id_(options.idLocations),
      config_(options.configWord & kWordMask & ~kReadAsZero),
      data_(options.dataMemory) {
  for (auto& word : program_) {
    word &= kWordMask;
  }
  for (auto& word : id_) {
    word &= kWordMask;
  }
}

bool EmulatedPic12F6xx::CodeProtected() const {
  return (config_ & kCp) == 0;
}
bool EmulatedPic12F6xx::DataProtected() const {
  return (config_ & kCpd) == 0;
}

bool EmulatedPic12F6xx::RunsWithoutMclr() const {
  const std::uint32_t fosc = config_ & kFoscBits;
  return (fosc == kIntoscNoClkout || fosc == kIntoscClkout) && (config_ & kMclre) == 0;
}

SerialPicEmulator::EntryVerdict EmulatedPic12F6xx::JudgeEntry(const PicPins& before,
                                                              const PicPins& now) {
  const bool linesLow = !before.clock && !before.data && !now.clock && !now.data;
  const bool vppFirst = !before.vdd && before.vpp && now.vdd && now.vpp;
  const bool vddFirst = before.vdd && !before.vpp && now.vpp;
  if (!vppFirst && !vddFirst) {
    return {};
  }
  if (!linesLow) {
    return {EntryVerdict::Kind::Refused, "GP1, GP0 not held low at entry: not entered"};
  }
  if (vddFirst && RunsWithoutMclr()) {
    return {EntryVerdict::Kind::Refused,
            "VPP raised after VDD on a chip with internal oscillator and MCLR as I/O: it runs its "
            "program, not entered"};
  }
  return {EntryVerdict::Kind::Enters, {}};
}

void EmulatedPic12F6xx::Enter() {
  latch_ = kBlankWord;
  latchTarget_ = Target::Program;
  loaded_ = false;
  awaitingEnd_ = false;
}

void EmulatedPic12F6xx::Leave() {
  loaded_ = false;
  awaitingEnd_ = false;
}

void EmulatedPic12F6xx::ExecuteCommand(std::uint8_t code) {
  const bool decodedWhole =
      code == kBeginProgramming || code == kBeginProgrammingOnly || code == kEndProgramming;
  const auto decoded = static_cast<std::uint8_t>(decodedWhole ? code : code & kDecodedBits);
  // 28 and 38 are not 08, nor 1A-3A 0A.
  if (!decodedWhole && (decoded == kBeginProgramming || decoded == kEndProgramming)) {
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
        address_ = (address_ + 1) & kProgramCounterMask;
      } else {
        address_ = kConfigMemoryStart | ((address_ + 1) & kSpaceOffsetMask);
      }
      break;
    case kBeginProgramming:
      Begin(false);
      break;
    case kBeginProgrammingOnly:
      Begin(true);
      break;
    case kEndProgramming:
      awaitingEnd_ = false;
      latch_ = kBlankWord;
      break;
    case kBulkEraseProgram:
      StartCycle({CycleKind::BulkEraseProgram, Target::Program, address_, 0,
                  address_ >= kConfigMemoryStart, DataProtected()},
                 kTeraMs);
      break;
    case kBulkEraseData:
      if (DataProtected()) {
        Note("EEPROM protected: bulk erase refused");
        break;
      }
      StartCycle({CycleKind::BulkEraseData, Target::Data, address_, 0, false, false}, kTeraMs);
      break;
    default:
      Note("unknown, ignored");
      break;
  }
}

void EmulatedPic12F6xx::Begin(bool endedByHost) {
  if (awaitingEnd_) {
    Note("begin before end programming: ignored");
    return;
  }
  if (!loaded_) {
    Note("begin without a load: nothing programmed");
    return;
  }
  loaded_ = false;
  std::uint32_t lengthMs = kTprog1ProgramMs;
  if (latchTarget_ == Target::Data) {
    lengthMs = kTprog1DataMs;
  } else if (endedByHost) {
    lengthMs = kTprog2Ms;
  }
  StartCycle({CycleKind::Write, latchTarget_, address_, latch_, false, false}, lengthMs);
  latch_ = kBlankWord;
  awaitingEnd_ = endedByHost;
}

void EmulatedPic12F6xx::TakeLoad(std::uint32_t payload) {
  latch_ = latchTarget_ == Target::Data ? payload & kByteMask : payload & kWordMask;
  loaded_ = true;
  Note("latched " + HexValue(latch_, latchTarget_ == Target::Data ? 2 : 4));
}

void EmulatedPic12F6xx::StartCycle(const Cycle& cycle, std::uint32_t lengthMs) {
  cycle_ = cycle;
  StartCycleTimer(lengthMs);
  Note("cycle of " + std::to_string(lengthMs) + " ms at " + HexValue(cycle.address, 4));
}

void EmulatedPic12F6xx::CompleteCycle() {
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
      // The calibration word and the band-gap trim go with the rest.
      Note("calibration erased: OSCCAL word " + HexValue(program_[programMask_], 4) +
           ", band gap " + std::to_string((config_ & kBandGapBits) >> kBandGapShift));
      program_.fill(kBlankWord);
      config_ = kErasedConfig;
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

void EmulatedPic12F6xx::InterruptCycle(std::uint32_t elapsedMs) {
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

void EmulatedPic12F6xx::WriteWord(std::uint32_t address, std::uint32_t value) {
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
    config_ &= value;
  }
}

std::uint32_t EmulatedPic12F6xx::ReadWordAt(std::uint32_t address) const {
  if (address < kConfigMemoryStart) {
    const std::uint32_t cell = address & programMask_;
    // The calibration word stays readable on a protected chip.
    return CodeProtected() && cell != programMask_ ? 0 : program_[cell];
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

std::uint32_t EmulatedPic12F6xx::ProgramWord(std::uint32_t address) {
  SettleNow();
  return program_[address & programMask_];
}

std::uint32_t EmulatedPic12F6xx::IdLocation(std::uint32_t index) {
  SettleNow();
  return id_.at(index);
}

std::uint32_t EmulatedPic12F6xx::ConfigWord() {
  SettleNow();
  return config_;
}

std::uint8_t EmulatedPic12F6xx::DataByte(std::uint32_t address) {
  SettleNow();
  return data_[address & dataMask_];
}

PicMemories EmulatedPic12F6xx::Memories() {
  SettleNow();
  return {program_, id_, config_, data_};
}

}  // namespace vestra
