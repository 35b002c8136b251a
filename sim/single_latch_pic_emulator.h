#pragma once

#include <cstdint>
#include <optional>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/pic_cell_emulator.h"

namespace vestra {

// The families that write one word or byte at a time from a single latch, in a
// cycle the chip times itself, and whose bulk erases run as soon as they are
// commanded. A write needs a load of its own: a begin without a load since the
// previous one does nothing, and the latch is blank again after each write.
// A write interrupted before its time leaves a flash word as it was and an
// EEPROM byte erased (its erase half ran); an interrupted bulk erase erases
// nothing.
class SingleLatchPicEmulator : public PicCellEmulator {
 protected:
  SingleLatchPicEmulator(Clock& clock, const PicOptions& options, const PicCellMap& map)
      : PicCellEmulator(clock, options, map) {}

  void Enter() override;
  void Leave() override;
  void TakeLoad(std::uint32_t payload) override;
  void CompleteCycle() override;
  void InterruptCycle(std::uint32_t elapsedMs) override;

  // Writes the latch to the memory of the latest load; false, with nothing
  // started, without a load since the last write.
  bool StartWrite(std::uint32_t lengthMs);
  // Program memory and the configuration word; the IDs with the counter in
  // configuration memory, and the EEPROM while it is protected.
  void StartBulkEraseProgram(std::uint32_t lengthMs);
  void StartBulkEraseData(std::uint32_t lengthMs);
  void BlankLatch() { latch_ = kBlankWord; }
  // Called as a bulk erase of program memory is about to clear it.
  virtual void BeforeBulkEraseProgram() {}

 private:
  enum class CycleKind { Write, BulkEraseProgram, BulkEraseData };
  struct Cycle {
    CycleKind kind;
    Target target;
    std::uint32_t address;
    std::uint32_t value;  // the latch when the cycle began
    bool idsToo;          // bulk erase with the counter in configuration memory
    bool dataToo;         // bulk erase with the EEPROM protected
  };

  void StartCycle(const Cycle& cycle, std::uint32_t lengthMs);

  std::uint32_t latch_ = kBlankWord;
  bool loaded_ = false;  // a load since entry or the last write
  std::optional<Cycle> cycle_;
};

}  // namespace vestra
