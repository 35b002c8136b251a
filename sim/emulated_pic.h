#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hexfile/program_image.h"
#include "sim/emulated_cells.h"
#include "sim/pic_model.h"

namespace vestra {

// Configuration memory as the chip's address counter sees it.
inline constexpr std::uint32_t kConfigMemoryStart = 0x2000;
inline constexpr std::uint32_t kPicIdLocations = 4;
inline constexpr std::uint32_t kDeviceIdAddress = 0x2006;
inline constexpr std::uint32_t kConfigWordAddress = 0x2007;
// The second configuration word, on the parts that have one.
inline constexpr std::uint32_t kConfigWord2Address = 0x2008;
inline constexpr std::uint8_t kBlankDataByte = 0xFF;
// Where the calibrated parts keep their band-gap trim in the configuration word.
inline constexpr std::uint32_t kBandGapShift = 12;
inline constexpr std::uint32_t kBandGapBits = 0x3u << kBandGapShift;
// The largest memories of any emulated part.
inline constexpr std::size_t kLargestProgramWords = 8192;
inline constexpr std::size_t kLargestDataBytes = 256;

// The levels on the chip's pins, true meaning high (or, for VDD and VPP, on).
struct PicPins {
  bool vdd = false;
  bool vpp = false;    // MCLR at programming voltage
  bool clock = false;  // RB6
  bool data = true;    // RB7 as the chip sees it: the level of the whole line
  bool operator==(const PicPins&) const = default;
};

// What the chip's RB7 output driver does.
enum class PicDataDrive { Released, DrivesLow, DrivesHigh };

// A memory cell that does not take a new value: it always holds `value`.
struct StuckCell {
  std::uint32_t address;  // program memory, 0x2000-0x2003 or 0x2007
  std::uint32_t value;
};

using EmulatedProgram = EmulatedCells<std::uint32_t, kLargestProgramWords, kBlankWord>;
using DataMemory = EmulatedCells<std::uint8_t, kLargestDataBytes, kBlankDataByte>;
using IdWords = std::array<std::uint32_t, kPicIdLocations>;

// Everything the chip keeps with its power off.
struct PicMemories {
  EmulatedProgram program;
  IdWords idLocations;
  std::uint32_t configWord;
  DataMemory dataMemory;
  // 0x2008 on the parts that have it; all ones on the others.
  std::uint32_t configWord2 = kBlankWord;
  bool operator==(const PicMemories&) const = default;
};

// What the chip holds and how it behaves when it is made.
struct PicOptions {
  // Which part sits in the socket; its family decides how it is emulated.
  PicModel model = PicModel::Pic16F84A;
  // Length of one erase/programming cycle of the 'F84 family. The other
  // families take their published times.
  std::uint32_t cycleTimeMs = 10;
  EmulatedProgram program = BlankProgram();
  IdWords idLocations = {kBlankWord, kBlankWord, kBlankWord, kBlankWord};
  std::uint32_t configWord = kBlankWord;
  DataMemory dataMemory = BlankDataMemory();
  std::uint32_t configWord2 = kBlankWord;
  // What a 62xA answers at 0x2006 instead of its own device ID: a revision
  // or a part the chip table does not know.
  std::optional<std::uint32_t> deviceIdRead;
  // Cells of the 'F84 family that keep their value whatever is written.
  std::vector<StuckCell> stuckCells;

  static EmulatedProgram BlankProgram() { return {}; }
  static DataMemory BlankDataMemory() { return {}; }
  // A chip as it leaves the factory: blank, and on the calibrated parts holding
  // `calibration` (the model's own when none is given) at its last program word
  // and in configuration bits 13:12.
  static PicOptions FactoryNew(PicModel model, std::optional<PicCalibration> calibration = {}) {
    PicOptions options;
    options.model = model;
    const PicModelFacts& facts = FactsOf(model);
    if (!calibration) {
      calibration = facts.factoryCalibration;
    }
    if (facts.factoryCalibration && calibration) {
      options.program[facts.programWords - 1] = calibration->osccal;
      // Bits 11:9 of these parts' word are not built and read 0.
      constexpr std::uint32_t kBuiltBelowBandGap = 0x01FF;
      options.configWord =
          kBuiltBelowBandGap | ((calibration->bandGap << kBandGapShift) & kBandGapBits);
    }
    return options;
  }
};

// A mid-range PIC as seen from its pins in program/verify mode: what the
// simulated adapter drives and reads, whatever the family. Each family's
// emulation is written from that family's published programming behaviour, so
// that a host driving it with another family's algorithm gets the wrong answer
// a real chip would give.
class EmulatedPic {
 public:
  enum class Mode { Off, Run, ProgramVerify };

  virtual ~EmulatedPic() = default;

  // The pins after a host-side change. Edges are found against the previous
  // call; the clock is read once per call.
  virtual void SetPins(const PicPins& pins) = 0;
  virtual PicDataDrive DataDrive() const = 0;

  virtual Mode CurrentMode() const = 0;
  virtual std::uint32_t Address() const = 0;
  virtual const PicPins& Pins() const = 0;
  // Words read out plus programming cycles ended, since the chip was made.
  virtual std::uint64_t WordsServed() const = 0;

  // Looking inside the chip. A cycle whose time has passed on the clock is finished first.
  virtual std::uint32_t ProgramWord(std::uint32_t address) = 0;
  virtual std::uint32_t IdLocation(std::uint32_t index) = 0;
  virtual std::uint32_t ConfigWord() = 0;
  virtual std::uint8_t DataByte(std::uint32_t address) = 0;
  // All memories as the cells hold them, whatever code protection lets a host read.
  virtual PicMemories Memories() = 0;
  // Program memory protected by the configuration word.
  virtual bool CodeProtected() const = 0;
  virtual const PicModelFacts& Facts() const = 0;

  // When on, each SetPins describes what it did in a line of text for a trace.
  virtual void SetNarration(bool on) = 0;
  virtual std::string TakeNarration() = 0;
};

}  // namespace vestra
