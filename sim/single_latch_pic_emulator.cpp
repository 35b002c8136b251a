#include "sim/single_latch_pic_emulator.h"

#include <string>
#include <utility>

#include "base/hex_value.h"

namespace vestra {

void SingleLatchPicEmulator::Enter() {
  latch_ = kBlankWord;
  latchTarget_ = Target::Program;
  loaded_ = false;
}

void SingleLatchPicEmulator::Leave() {
  loaded_ = false;
}

void SingleLatchPicEmulator::TakeLoad(std::uint32_t payload) {
  latch_ = Latched(payload);
  loaded_ = true;
  Note("latched " + HexValue(latch_, latchTarget_ == Target::Data ? 2 : 4));
}

bool SingleLatchPicEmulator::StartWrite(std::uint32_t lengthMs) {
  if (!loaded_) {
    Note("begin without a load: nothing programmed");
    return false;
  }
  loaded_ = false;
  StartCycle({CycleKind::Write, latchTarget_, address_, latch_, false, false}, lengthMs);
  latch_ = kBlankWord;
  return true;
}

void SingleLatchPicEmulator::StartBulkEraseProgram(std::uint32_t lengthMs) {
  StartCycle({CycleKind::BulkEraseProgram, Target::Program, address_, 0,
              address_ >= kConfigMemoryStart, DataProtected()},
             lengthMs);
}

void SingleLatchPicEmulator::StartBulkEraseData(std::uint32_t lengthMs) {
  StartCycle({CycleKind::BulkEraseData, Target::Data, address_, 0, false, false}, lengthMs);
}

void SingleLatchPicEmulator::StartCycle(const Cycle& cycle, std::uint32_t lengthMs) {
  cycle_ = cycle;
  StartCycleTimer(lengthMs);
  Note("cycle of " + std::to_string(lengthMs) + " ms at " + HexValue(cycle.address, 4));
}

void SingleLatchPicEmulator::CompleteCycle() {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  switch (cycle.kind) {
    case CycleKind::Write:
      // An EEPROM byte is replaced; a flash word is programmed without an erase.
      if (cycle.target == Target::Data) {
        WriteDataByte(cycle.address, cycle.value);
      } else {
        ClearBitsAt(cycle.address, cycle.value);
      }
      CountWordServed();
      break;
    case CycleKind::BulkEraseProgram:
      BeforeBulkEraseProgram();
      EraseProgram(cycle.idsToo);
      config_ = AsConfigReads(kBlankWord);
      if (cycle.dataToo) {
        EraseData();
      }
      break;
    case CycleKind::BulkEraseData:
      EraseData();
      break;
  }
  Note("cycle done");
}

void SingleLatchPicEmulator::InterruptCycle(std::uint32_t elapsedMs) {
  const Cycle cycle = *std::exchange(cycle_, std::nullopt);
  if (cycle.kind == CycleKind::Write) {
    if (cycle.target == Target::Data) {
      WriteDataByte(cycle.address, kBlankDataByte);
    }
    CountWordServed();
  }
  Note("cycle INTERRUPTED after " + std::to_string(elapsedMs) + " ms");
}

}  // namespace vestra
