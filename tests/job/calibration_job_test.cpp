// Whole jobs on the calibrated parts (12F629, 12F675, 16F630, 16F676) in
// their emulated sockets: every erase is preceded by a read of the OSCCAL
// word and the band-gap bits, and both are back on the chip afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/hex_value.h"
#include "job/programming_job.h"
#include "sim/pic_model.h"
#include "tests/job/chip_job_bench.h"
#include "tests/job/temp_file.h"
#include "tests/job/word_record.h"

namespace vestra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::uint32_t kOsccalAt = 0x3FF;
constexpr std::uint32_t kBandGapShift = 12;

struct Part {
  const char* row;
  PicModel model;
};
const Part kCalibrated[] = {
    {"12f629", PicModel::Pic12F629},
    {"12f675", PicModel::Pic12F675},
    {"16f630", PicModel::Pic16F630},
    {"16f676", PicModel::Pic16F676},
};

// How a job reaches the erase.
enum class Path { Fast, EveryWord, Erase };
struct PathCase {
  Path path;
  bool wasProtected;
  const char* name;
};
const PathCase kPaths[] = {
    {Path::Fast, false, "fast"},
    {Path::Fast, true, "fast, protected chip"},
    {Path::EveryWord, false, "every word"},
    {Path::EveryWord, true, "every word, protected chip"},
    {Path::Erase, false, "erase"},
    {Path::Erase, true, "erase, protected chip"},
};

// A chip in use: code, IDs, EEPROM, a configuration word (CP as asked) over
// its calibration, or over none where `calibration` is empty (lost).
SimulatedAdapterOptions UsedChip(PicModel model, bool wasProtected,
                                 std::optional<PicCalibration> calibration) {
  SimulatedAdapterOptions options;
  options.chip.model = model;
  for (std::uint32_t i = 0; i < kOsccalAt; ++i) {
    options.chip.program[i] = 0x0800 + i;
  }
  options.chip.idLocations = {1, 2, 3, 4};
  options.chip.dataMemory.fill(0x5A);
  options.chip.configWord = wasProtected ? 0x0171 : 0x01F1;
  if (calibration) {
    options.chip.program[kOsccalAt] = calibration->osccal;
    options.chip.configWord |= calibration->bandGap << kBandGapShift;
  } else {
    // What an earlier erase that did not keep it leaves.
    options.chip.configWord |= 0x3000;
  }
  return options;
}

struct Bench : testing::ChipJobBench {
  Bench(const Part& part, SimulatedAdapterOptions options) : ChipJobBench(std::move(options)) {
    controls.options.chip = FindChip(part.row);
    controls.options.wholeFile = true;
  }
  std::vector<std::string> Run(Path path, const std::string& file) {
    controls.options.onlyUsedWords = path == Path::Fast;
    return RunJob(path == Path::Erase ? kErase : kProgramming, file);
  }
  PicMemories Chip() { return adapter.Chip()->Memories(); }
};

const std::string kProgram = testing::WordRecord(0, 0x2805) + testing::WordRecord(1, 0x3001) +
                             testing::WordRecord(0x2007, 0x01F4) + ":00000001FF\n";

TEST(CalibrationJobTest, EveryErasingPathKeepsTheChipsOwnCalibration) {
  const testing::TempFile file(kProgram);
  for (const Part& part : kCalibrated) {
    const PicCalibration own = *FactsOf(part.model).factoryCalibration;
    for (const PathCase& c : kPaths) {
      const std::string name = std::string(part.row) + ", " + c.name;
      Bench b(part, UsedChip(part.model, c.wasProtected, own));
      EXPECT_THAT(b.Run(c.path, file.Path()), IsEmpty()) << name;
      const PicMemories chip = b.Chip();
      EXPECT_EQ(chip.program[kOsccalAt], own.osccal) << name;
      EXPECT_EQ(chip.configWord >> kBandGapShift, own.bandGap) << name;
      if (c.path == Path::Erase) {
        EXPECT_EQ(chip.program[0], kBlankWord) << name;
        EXPECT_EQ(chip.configWord & 0x1FF, 0x1FFu) << name;
        EXPECT_EQ(b.summary.wordsBlank, 1023u) << name << ": the calibration word is not blank";
      } else {
        EXPECT_EQ(chip.program[0], 0x2805u) << name;
        // The file's word, its band-gap bits (00) replaced by the chip's.
        EXPECT_EQ(chip.configWord, 0x01F4 | own.bandGap << kBandGapShift) << name;
        EXPECT_THAT(b.summary.notes,
                    Contains("oscillator calibration kept: OSCCAL " + HexValue(own.osccal) +
                             " at 0x03FF, band gap " + std::to_string(own.bandGap)))
            << name;
      }
    }
  }
}

TEST(CalibrationJobTest, ALostCalibrationStopsEveryErasingPathBeforeTheErase) {
  const testing::TempFile file(kProgram);
  for (const Part& part : kCalibrated) {
    for (const PathCase& c : kPaths) {
      const std::string name = std::string(part.row) + ", " + c.name;
      Bench b(part, UsedChip(part.model, c.wasProtected, std::nullopt));
      const PicMemories before = b.Chip();
      EXPECT_THAT(b.Run(c.path, file.Path()), ElementsAre("Oscillator calibration lost")) << name;
      EXPECT_THAT(b.person.failureDetails, ElementsAre(HasSubstr("--osccal 0x34NN"))) << name;
      EXPECT_EQ(b.Chip(), before) << name << ": nothing erased";
      EXPECT_EQ(b.state.lineShadow.value, 0x0Fu) << name;
    }
  }
}

TEST(CalibrationJobTest, ALostCalibrationIsRepairedByTheValueGivenOrLeftOutOnRequest) {
  const testing::TempFile file(kProgram);
  const Part part = kCalibrated[1];
  for (const PathCase& c : kPaths) {
    // The label's value is written, with whatever band gap the chip has left.
    Bench given(part, UsedChip(part.model, c.wasProtected, std::nullopt));
    given.controls.options.calibration.osccal = 0x3480;
    EXPECT_THAT(given.Run(c.path, file.Path()), IsEmpty()) << c.name;
    EXPECT_EQ(given.Chip().program[kOsccalAt], 0x3480u) << c.name;
    EXPECT_EQ(given.Chip().configWord >> kBandGapShift, 3u) << c.name;

    Bench lost(part, UsedChip(part.model, c.wasProtected, std::nullopt));
    lost.controls.options.calibration.lostAccepted = true;
    EXPECT_THAT(lost.Run(c.path, file.Path()), IsEmpty()) << c.name;
    EXPECT_EQ(lost.Chip().program[kOsccalAt], kBlankWord) << c.name;
  }
}

TEST(CalibrationJobTest, AFileThatSetsTheOsccalWordLosesToTheChipUnlessItIsToWin) {
  const testing::TempFile file(testing::WordRecord(0, 0x2805) +
                               testing::WordRecord(kOsccalAt, 0x34AA) + ":00000001FF\n");
  const Part part = kCalibrated[0];
  const PicCalibration own = *FactsOf(part.model).factoryCalibration;
  for (const bool fast : {true, false}) {
    Bench chipWins(part, UsedChip(part.model, false, own));
    EXPECT_THAT(chipWins.Run(fast ? Path::Fast : Path::EveryWord, file.Path()), IsEmpty());
    EXPECT_EQ(chipWins.Chip().program[kOsccalAt], own.osccal);
    EXPECT_THAT(chipWins.summary.notes,
                Contains("the file's word at 0x03FF, 0x34AA, was left for the chip's own "
                         "oscillator calibration (--osccal-from-file writes the file's)"));
    // A verify of the same file compares the code, not the calibration.
    EXPECT_THAT(chipWins.RunJob(kVerify, file.Path()), IsEmpty());

    Bench fileWins(part, UsedChip(part.model, false, own));
    fileWins.controls.options.calibration.fileWins = true;
    EXPECT_THAT(fileWins.Run(fast ? Path::Fast : Path::EveryWord, file.Path()), IsEmpty());
    EXPECT_EQ(fileWins.Chip().program[kOsccalAt], 0x34AAu);
    EXPECT_EQ(fileWins.Chip().configWord >> kBandGapShift, own.bandGap);
  }
}

TEST(CalibrationJobTest, AChipOnItsInternalOscillatorWithMclrAsAnInputIsProgrammedAgain) {
  // FOSC 100 and MCLRE 0: the chip runs its own program from power-up unless
  // VPP is up before VDD, which is how its family enters.
  const Part part = kCalibrated[1];
  const PicCalibration own = *FactsOf(part.model).factoryCalibration;
  SimulatedAdapterOptions socket = UsedChip(part.model, false, own);
  socket.chip.configWord = 0x01C4 | own.bandGap << kBandGapShift;
  const testing::TempFile file(kProgram);
  Bench b(part, socket);
  b.controls.options.chipChoice = ChipChoice::Detected;
  EXPECT_THAT(b.Run(Path::Fast, file.Path()), IsEmpty());
  EXPECT_EQ(b.summary.detectedChip, "PIC12F675 (device ID 0x0FC5, revision 5)");
  EXPECT_EQ(b.Chip().program[0], 0x2805u);
  EXPECT_EQ(b.Chip().program[kOsccalAt], own.osccal);
  // The file's word keeps the internal oscillator, which no setting offers.
  EXPECT_EQ(b.Chip().configWord, 0x01F4 | own.bandGap << kBandGapShift);
  EXPECT_THAT(b.summary.notes,
              Contains("the file's configuration word selects the internal oscillator, GP4 and "
                       "GP5 I/O, which the oscillator settings have no choice for: it was "
                       "programmed as the file sets it"));
}

}  // namespace
}  // namespace vestra
