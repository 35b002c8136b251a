#pragma once

#include <cstdint>
#include <utility>

#include "device/clock.h"
#include "sim/emulated_pic.h"
#include "sim/serial_pic_emulator.h"

namespace vestra {

// How a family's address counter reaches its cells.
struct PicCellMap {
  // Where the increment takes the counter from the top of program memory.
  enum class ProgramEnd {
    WrapsAtCounterEnd,      // 0x1FFF to 0; a smaller part repeats below that
    WrapsAtPartEnd,         // the last word of the part to 0
    RunsIntoConfiguration,  // 0x1FFF to 0x2000
  };
  ProgramEnd programEnd = ProgramEnd::WrapsAtCounterEnd;
  // The configuration memory cells built, as a mask of the counter; the cells
  // above repeat them. The whole space where nothing repeats.
  std::uint32_t configCellMask = 0x1FFF;
  // CPD: the data EEPROM is protected while this bit of the configuration word
  // is 0. None on the parts without it.
  std::uint32_t dataProtectBit = 0;
  // Configuration word bits that are not built and always read 1, or 0.
  std::uint32_t configReadAsOne = 0;
  std::uint32_t configReadAsZero = 0;
  // The calibrated parts keep their last program word (the OSCCAL RETLW)
  // readable on a protected chip, so that a host can save it before an erase.
  bool calibrationReadableWhenProtected = false;
};

// What every family keeps with its power off and how the counter reaches it:
// program memory selected by the counter's low bits, the four ID locations,
// the device ID at 0x2006, the configuration word (and the second one, on the
// parts with two), data EEPROM; the commands that load, read and step through
// them, which every family shares. A family adds what its writes and erases do.
class PicCellEmulator : public SerialPicEmulator {
 public:
  std::uint32_t ProgramWord(std::uint32_t address) final;
  std::uint32_t IdLocation(std::uint32_t index) final;
  std::uint32_t ConfigWord() final;
  std::uint8_t DataByte(std::uint32_t address) final;
  PicMemories Memories() final;
  // Protected while any of the model's protection bits is 0.
  bool CodeProtected() const final {
    return (config_ & facts_.protectionBits) != facts_.protectionBits;
  }

 protected:
  enum class Target { Program, Data };

  // The memories as `options` gives them, each word cut to its 14 bits and the
  // configuration word as it reads.
  PicCellEmulator(Clock& clock, const PicOptions& options, const PicCellMap& map);

  bool DataProtected() const {
    return map_.dataProtectBit != 0 && (config_ & map_.dataProtectBit) == 0;
  }

  // Load configuration (the counter to 0x2000), load program word, load data
  // byte, read program word, read data byte and increment: `code` as the family
  // decodes it. False for any other code, which is the family's.
  bool ExecuteSharedCommand(std::uint8_t code);
  // A load frame's payload cut to the memory of the latest load.
  std::uint32_t Latched(std::uint32_t payload) const;

  // What a read of the word at `address` returns.
  std::uint32_t ReadWordAt(std::uint32_t address) const;
  // The word cell `address` selects, or nullptr where writes are ignored.
  const std::uint32_t* WordCell(std::uint32_t address) const;
  std::uint32_t* WordCell(std::uint32_t address) {
    return const_cast<std::uint32_t*>(std::as_const(*this).WordCell(address));
  }
  std::uint8_t& DataCell(std::uint32_t address) { return data_[address & dataMask_]; }
  // Writes a data EEPROM byte; refused while the EEPROM is protected.
  void WriteDataByte(std::uint32_t address, std::uint32_t value) {
    if (!DataProtected()) {
      DataCell(address) = static_cast<std::uint8_t>(value);
    }
  }
  // Programs a flash word without an erase, which can only clear bits; refused
  // in protected program memory.
  void ClearBitsAt(std::uint32_t address, std::uint32_t value);
  // What the erases are made of: program memory, with the ID locations when
  // `idsToo`; the data EEPROM; and the whole chip, configuration words included.
  void EraseProgram(bool idsToo);
  void EraseData() { data_.fill(kBlankDataByte); }
  void EraseChip(bool idsToo);
  // The configuration word with its unbuilt bits as they read.
  std::uint32_t AsConfigReads(std::uint32_t word) const {
    return (word | map_.configReadAsOne) & ~map_.configReadAsZero;
  }

  const std::uint32_t programMask_;  // the counter bits that select a program word
  const std::uint32_t dataMask_;     // the counter bits that select a data byte
  EmulatedProgram program_;
  IdWords id_;
  std::uint32_t config_;
  // 0x2008 on the parts with two configuration words; all ones on the others.
  std::uint32_t config2_;
  DataMemory data_;
  // What 0x2006 reads.
  std::uint32_t deviceIdRead_;
  Target latchTarget_ = Target::Program;

 private:
  std::uint32_t NextAddress(std::uint32_t address) const;

  const PicCellMap map_;
};

}  // namespace vestra
