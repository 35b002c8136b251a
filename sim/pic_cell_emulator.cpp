#include "sim/pic_cell_emulator.h"

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kWordMask = 0x3FFF;
constexpr std::uint32_t kByteMask = 0xFF;
// The counter runs over 13 bits within each of its two spaces.
constexpr std::uint32_t kSpaceOffsetMask = 0x1FFF;

enum Code : std::uint8_t {
  kLoadConfiguration = 0x00,
  kLoadData = 0x02,
  kLoadDataMemory = 0x03,
  kReadData = 0x04,
  kReadDataMemory = 0x05,
  kIncrementAddress = 0x06,
};

}  // namespace

PicCellEmulator::PicCellEmulator(Clock& clock, const PicOptions& options, const PicCellMap& map)
    : SerialPicEmulator(clock, FactsOf(options.model)),
      programMask_(facts_.programWords - 1),
      dataMask_(facts_.dataBytes - 1),
      program_(options.program),
      id_(options.idLocations),
      config_(options.configWord & kWordMask),
      config2_(facts_.configWords == 2 ? options.configWord2 & kWordMask : kBlankWord),
      data_(options.dataMemory),
      deviceIdRead_(facts_.deviceId.value_or(0)),
      map_(map) {
  config_ = AsConfigReads(config_);
  for (auto& word : program_) {
    word &= kWordMask;
  }
  for (auto& word : id_) {
    word &= kWordMask;
  }
}

bool PicCellEmulator::ExecuteSharedCommand(std::uint8_t code) {
  switch (code) {
    case kLoadConfiguration:
      address_ = kConfigMemoryStart;
      latchTarget_ = Target::Program;
      ExpectLoad();
      return true;
    case kLoadData:
      latchTarget_ = Target::Program;
      ExpectLoad();
      return true;
    case kLoadDataMemory:
      latchTarget_ = Target::Data;
      ExpectLoad();
      return true;
    case kReadData: {
      const std::uint32_t word = ReadWordAt(address_);
      SendRead(word);
      Note("word " + HexValue(word, 4));
      return true;
    }
    case kReadDataMemory: {
      const std::uint32_t byte = DataProtected() ? 0 : DataCell(address_);
      SendRead(byte);
      Note("byte " + HexValue(byte, 2));
      return true;
    }
    case kIncrementAddress:
      address_ = NextAddress(address_);
      return true;
    default:
      return false;
  }
}

std::uint32_t PicCellEmulator::Latched(std::uint32_t payload) const {
  return latchTarget_ == Target::Data ? payload & kByteMask : payload & kWordMask;
}

std::uint32_t PicCellEmulator::NextAddress(std::uint32_t address) const {
  if (address >= kConfigMemoryStart) {
    return kConfigMemoryStart | ((address + 1) & kSpaceOffsetMask);
  }
  switch (map_.programEnd) {
    case PicCellMap::ProgramEnd::WrapsAtPartEnd:
      return (address + 1) & programMask_;
    case PicCellMap::ProgramEnd::RunsIntoConfiguration:
      return address + 1;
    case PicCellMap::ProgramEnd::WrapsAtCounterEnd:
      break;
  }
  return (address + 1) & kSpaceOffsetMask;
}

std::uint32_t PicCellEmulator::ReadWordAt(std::uint32_t address) const {
  if (address < kConfigMemoryStart) {
    const std::uint32_t cell = address & programMask_;
    const bool readable =
        !CodeProtected() || (map_.calibrationReadableWhenProtected && cell == programMask_);
    return readable ? program_[cell] : 0;
  }
  const std::uint32_t cell = address & map_.configCellMask;
  if (cell == (kDeviceIdAddress & map_.configCellMask)) {
    return deviceIdRead_;
  }
  const std::uint32_t* word = WordCell(address);
  return word != nullptr ? *word : 0;
}

const std::uint32_t* PicCellEmulator::WordCell(std::uint32_t address) const {
  if (address < kConfigMemoryStart) {
    return &program_[address & programMask_];
  }
  const std::uint32_t cell = address & map_.configCellMask;
  if (cell < kPicIdLocations) {
    return &id_[cell];
  }
  if (cell == (kConfigWordAddress & map_.configCellMask)) {
    return &config_;
  }
  if (facts_.configWords == 2 && cell == (kConfigWord2Address & map_.configCellMask)) {
    return &config2_;
  }
  return nullptr;
}

void PicCellEmulator::ClearBitsAt(std::uint32_t address, std::uint32_t value) {
  if (address < kConfigMemoryStart && CodeProtected()) {
    return;
  }
  std::uint32_t* cell = WordCell(address);
  if (cell == &config_) {
    config_ = AsConfigReads(config_ & value);
  } else if (cell != nullptr) {
    *cell &= value;
  }
}

void PicCellEmulator::EraseProgram(bool idsToo) {
  program_.fill(kBlankWord);
  if (idsToo) {
    id_.fill(kBlankWord);
  }
}

void PicCellEmulator::EraseChip(bool idsToo) {
  EraseProgram(idsToo);
  EraseData();
  config_ = AsConfigReads(kBlankWord);
  config2_ = kBlankWord;
}

std::uint32_t PicCellEmulator::ProgramWord(std::uint32_t address) {
  SettleNow();
  return program_[address & programMask_];
}

std::uint32_t PicCellEmulator::IdLocation(std::uint32_t index) {
  SettleNow();
  return id_.at(index);
}

std::uint32_t PicCellEmulator::ConfigWord() {
  SettleNow();
  return config_;
}

std::uint8_t PicCellEmulator::DataByte(std::uint32_t address) {
  SettleNow();
  return DataCell(address);
}

PicMemories PicCellEmulator::Memories() {
  SettleNow();
  return {program_, id_, config_, data_, config2_};
}

}  // namespace vestra
