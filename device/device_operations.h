#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/calibration.h"
#include "device/chip_table.h"
#include "device/frame_link.h"
#include "device/operator_interface.h"
#include "device/port_lines.h"
#include "device/serial_protocol.h"
#include "hexfile/chip_image.h"
#include "hexfile/program_image.h"

namespace vestra {

inline constexpr const char* kProgrammingStatus = "\t\tPROGRAMMING";
inline constexpr const char* kVerifyStatus = "\t\t   VERIFY";
inline constexpr const char* kCancelQuestion = "Are you sure you want to Cancel?";
inline constexpr const char* kProgrammingVerifyFailed = "Verify failed during programming";
inline constexpr const char* kVerifyFailed = "Verify failed";
inline constexpr const char* kFuseProgrammingFailure = "Fuse programming failure !";
// The memories beyond program memory, programmed or compared where a file sets them.
inline constexpr const char* kIdLocationVerifyFailed = "ID location verify failed";
inline constexpr const char* kConfigWordVerifyFailed = "Configuration word verify failed";
inline constexpr const char* kEepromVerifyFailed = "Data EEPROM verify failed";
inline constexpr const char* kEepromStatus = "\t\t DATA EEPROM";
// A read names each memory it reads on a bar of its own.
inline constexpr const char* kReadProgramStatus = "\t    READ PROGRAM MEMORY";
inline constexpr const char* kReadEepromStatus = "\t      READ DATA EEPROM";

// The time one begin-programming cycle is given before the next command.
inline constexpr std::int32_t kProgrammingWaitMs = 12;
// Load configuration puts the address at 0x2000; the configuration word is at 0x2007.
inline constexpr int kStepsToConfigWord = 7;
inline constexpr int kStepsToDeviceId = 6;
inline constexpr std::uint32_t kConfigWordLocation = 0x2007;
// Every progress bar of the passes starts at 0 and moves one step a word.
inline constexpr std::int32_t kBarLower = 0;
inline constexpr std::int32_t kBarStep = 1;

// Which erase ProgramUsedWords ran before writing.
enum class EraseUsed {
  // The bulk erase of program memory: data EEPROM, ID locations and
  // configuration word stay as they were (on the 62xA the configuration
  // word goes too, which the job programs last anyway, and the data EEPROM
  // when it was protected).
  ProgramMemory,
  // The chip erase sequence, the only way past code protection: it clears the
  // data EEPROM, the ID locations and the configuration word as well.
  WholeChip,
};

// The passes a job runs on the chip. Each enters programming mode itself and
// leaves it on every way out (end, confirmed cancel, failure, or an error from
// the port) before it returns or throws, so the programming voltage is never
// left on. A confirmed cancel sets cancelFlag to 1 and returns normally.
// The word passes cover the chip's own program memory, no more: a smaller chip
// wraps its address, and writing past its end would overwrite its start.
class DeviceOperations {
 public:
  DeviceOperations(FrameLink& lines, OperatorInterface& person, const ChipDescription& chip,
                   const ProgramImage& image, std::uint32_t configWord, std::int32_t& cancelFlag)
      : lines_(lines),
        serial_(lines),
        person_(person),
        chip_(chip),
        image_(image),
        configWord_(configWord),
        cancelFlag_(cancelFlag) {}

  // The second configuration word, on the chips that have one; all ones
  // unless set.
  void SetSecondConfigWord(std::uint32_t word) { configWord2_ = word; }
  // The ID locations a file sets: on a chip whose erase of program memory
  // takes the ID locations along, the others are written back as they were.
  void SetIdsFromFile(const ChipImage& file) {
    for (std::size_t n = 0; n < kIdLocationCount; ++n) {
      idsFromFile_[n] = file.ids[n].has_value();
    }
  }

  // On a chip with factory calibration: how the erasing passes keep it.
  void SetCalibrationChoice(const CalibrationChoice& choice) { calibrationChoice_ = choice; }
  // What the last erasing pass read and wrote back; empty before one ran.
  const std::optional<KeptCalibration>& Calibration() const { return calibration_; }
  // The configuration word ProgramConfiguration writes: the one given, with
  // the chip's own calibration bits where an erase read them.
  std::uint32_t ConfigWordToWrite() const;

  // Writes every word with an immediate read-back. A family whose writes
  // cannot erase has program memory erased first, as ProgramUsedWords does.
  void ProgramDevice();
  // Erases program memory once, then writes only the words that are not blank
  // in the image, each with the same read-back as ProgramDevice; blank words are
  // left to the erase, which is the one the chip's row gives for the device ID
  // it answers. A chip protected by its own configuration word needs the
  // chip erase instead of the bulk erase; the result says which one ran (also
  // after a confirmed cancel, which can only come after the erase).
  EraseUsed ProgramUsedWords();
  // Compares every word of the chip with the image.
  void VerifyDevice();
  // The chip's erase sequence, then a blank check of every word.
  void EraseDevice();
  // Programs the configuration word and checks every bit the chip implements.
  void ProgramConfiguration();

  // The ID locations that `ids` sets, each programmed and read back; the
  // others are stepped over.
  void ProgramIdLocations(const ChipImage& ids);
  // The data EEPROM bytes that `eeprom` sets, each written and read back.
  void ProgramEeprom(const ChipImage& eeprom);
  // Compares what the file sets beyond program memory: ID locations, the
  // configuration word (on the bits the chip implements) and EEPROM bytes.
  void VerifyBeyondProgramMemory(const ChipImage& expected);
  // Everything the chip holds, for a file: program memory (with progress and
  // Cancel), ID locations, configuration word and data EEPROM, each marked set.
  // A protected chip answers zeros for its program memory; that is what is
  // read.
  ChipImage ReadChip();

 private:
  // What one step of a pass read, and what it should have read.
  struct WordRead {
    std::uint32_t expected;
    std::uint32_t read;
  };
  // Where a step's read-back goes. A step that writes may hand it over late
  // (see FrameLink::ReadDataWordLater), even after the next word's step has
  // reported; the loop judges the words in address order all the same.
  using WordReport = std::function<void(const WordRead&)>;
  using WordStep = std::function<void(std::size_t address, const WordReport& report)>;
  // Whether the pass takes part at this word; the others cost one increment.
  using WordFilter = std::function<bool(std::size_t address)>;
  // Whether a pass enters programming mode itself, or starts where its caller
  // has already brought the chip back to address 0.
  enum class Entry { Enters, AtAddressZero };
  // Whether a mismatch's detail may tell what the words read so far suggest
  // (protection, no chip); after an erase those guesses would mislead.
  enum class Hints { Given, Withheld };
  // The shared pass over the words with progress and Cancel; throws `failure`
  // at the first word that reads other than expected, with the address, both
  // words and, where `hints` allows, what the words read so far suggest. The
  // bar counts the words `takesPart` accepts (all when it is empty).
  void RunWordLoop(const char* status, const char* failure, Hints hints, const WordStep& step,
                   Entry entry = Entry::Enters, const WordFilter& takesPart = {});
  // Loads the word, programs it with its full cycle and reads it back.
  void ProgramWordAt(std::size_t address, const WordReport& report);
  // Loads the word into its latch slot; where the latch is to be written
  // (its last slot, or the last word `takesPart` wants in its group), runs
  // `cycle` and reads the word back. A word whose group is still open reads
  // as expected here: the verify pass that follows every write checks it.
  void WriteWordAt(std::size_t address, const WriteCycle& cycle, const WordFilter& takesPart,
                   const WordReport& report);
  // Reads back the word just written, its answer handed to `report` late where
  // the link batches.
  void ReadBackLater(std::uint32_t wanted, const WordReport& report);
  // The program-only write of the later families and the 'F84A's fast job:
  // the erase (chip erase for a protected chip), then the words `takesPart`
  // accepts, each with `cycle` (or the row's fast cycle where the part
  // answers its device ID and `fast` allows it).
  EraseUsed EraseThenWrite(const WordFilter& takesPart, bool fast);
  // True when the chip has an OSCCAL word and calibration bits.
  bool Calibrated() const { return chip_.calibrationWords > 0; }
  std::size_t CalibrationAddress() const { return chip_.programWords - chip_.calibrationWords; }
  // From address 0: reads the OSCCAL word; the band-gap bits are taken from
  // the configuration word by the caller.
  std::uint32_t ReadOsccalFromZero();
  // Decides what to write back once the calibration is read, before any
  // erase; throws when it is lost and nothing replaces it.
  void TakeCalibration(std::uint32_t osccalRead, std::uint32_t configRead);
  // From address 0 after the erase: writes the OSCCAL word and the band-gap
  // bits back at once, so that nothing that follows (a failure, a Cancel)
  // can leave the chip without them. Leaves the address in configuration
  // memory.
  void WriteBackCalibration();
  // What a word of program memory should read after this object's passes;
  // nullopt for a calibration word nobody has read (it is not compared).
  std::optional<std::uint32_t> ExpectedWord(std::size_t address) const;
  // Writes back the ID locations read before an erase that took them, where
  // the file does not set them.
  void RestoreKeptIds();
  // Begins a write cycle, gives it its time and ends it where the host must.
  void RunCycle(const WriteCycle& cycle);
  // Runs an erase procedure from wherever the address is.
  void RunErase(const BulkEraseProcedure& procedure);
  // Enters programming mode the way the chip's family needs.
  void Enter();
  // The ID locations of a family that writes them as one latch group: the
  // ones the file leaves out are read first and written back unchanged.
  void ProgramIdGroup(const ChipImage& ids);
  // Leaves the address at the configuration word.
  void MoveToConfigWord();
  // The code-protection disable sequence.
  void EraseWholeChip();
  // Blanks program memory only; the chip must not be code-protected.
  void BulkEraseProgramMemory(const BulkEraseProcedure& procedure);
  // Runs `body`, which enters programming mode; if anything escapes it, the
  // chip is taken out of programming mode before the error goes on.
  void InProgrammingMode(const std::function<void()>& body);
  void SendWithWord(Command command, std::uint32_t word);
  std::uint32_t ReadWord();
  // The pass over data EEPROM addresses 0 to `bytes` - 1 with its own progress
  // window and Cancel; `step` runs for each address that `wanted` says.
  using ByteStep = std::function<void(std::uint32_t address)>;
  void RunEepromLoop(const char* status, const std::function<bool(std::size_t)>& wanted,
                     const ByteStep& step);

  // One link carries both: the passes send frames through `serial_` and
  // switch modes and wait through `lines_`, as the chip's protocol names them.
  FrameLink& lines_;
  FrameLink& serial_;
  OperatorInterface& person_;
  const ChipDescription& chip_;
  const ProgramImage& image_;
  std::uint32_t configWord_;
  std::uint32_t configWord2_ = kBlankWord;
  std::array<bool, kIdLocationCount> idsFromFile_{};
  std::array<std::uint32_t, kIdLocationCount> keptIds_{kBlankWord, kBlankWord, kBlankWord,
                                                       kBlankWord};
  CalibrationChoice calibrationChoice_;
  std::optional<KeptCalibration> calibration_;
  std::int32_t& cancelFlag_;
};

}  // namespace vestra
