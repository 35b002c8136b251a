// Whole jobs on every part the chip table stands for, each in its emulated
// socket: the chip's size limits the file, fast programming leaves no old code
// whatever erase the part takes, and a file read from one chip makes another
// one its copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/hex_value.h"
#include "hexfile/hex_writer.h"
#include "job/programming_job.h"
#include "sim/pic_model.h"
#include "tests/job/chip_job_bench.h"
#include "tests/job/temp_file.h"
#include "tests/job/word_record.h"
#include "tests/support/fixtures.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A part as it sits in the socket, and the row of the table it is chosen by.
struct Part {
  const char* row;
  PicModel model;
  std::uint32_t unprotectedConfig;  // XT, as this part reads it
  std::uint32_t protectedConfig;
};

const Part kParts[] = {
    {"16f84", PicModel::Pic16F84A, 0x3FF9, 0x000F},
    {"16f84", PicModel::Pic16F84, 0x3FF9, 0x000F},
    {"16f83", PicModel::Pic16F83, 0x3FF9, 0x3FDF},
    {"16c84", PicModel::Pic16C84, 0x0019, 0x000F},
    // Bits 12:9 read 1; MCLR, brown-out on, LVP and data protection off.
    {"16f627a", PicModel::Pic16F627A, 0x3F69, 0x1F69},
    {"16f628a", PicModel::Pic16F628A, 0x3F69, 0x1F69},
    {"16f648a", PicModel::Pic16F648A, 0x3F69, 0x1F69},
    // CCP1 on RB0, debugger and write protection off as well.
    {"16f87", PicModel::Pic16F87, 0x3F69, 0x1F69},
    {"16f88", PicModel::Pic16F88, 0x3F69, 0x1F69},
    // CP at bit 7, PWRTE at bit 4, WDTE at bit 3; bits 11:9 read 0 and 13:12
    // are the chip's own band gap, added where the chip is made.
    {"12f629", PicModel::Pic12F629, 0x01F1, 0x0171},
    {"12f675", PicModel::Pic12F675, 0x01F1, 0x0171},
    {"16f630", PicModel::Pic16F630, 0x01F1, 0x0171},
    {"16f676", PicModel::Pic16F676, 0x01F1, 0x0171},
    // Bits 12 and 5:4 read 1; no MCLRE or FOSC2.
    {"16f873a", PicModel::Pic16F873A, 0x3F79, 0x1F79},
    {"16f874a", PicModel::Pic16F874A, 0x3F79, 0x1F79},
    {"16f876a", PicModel::Pic16F876A, 0x3F79, 0x1F79},
    {"16f877a", PicModel::Pic16F877A, 0x3F79, 0x1F79},
};

std::string PartName(const Part& part) {
  return std::string(FactsOf(part.model).name) + " as " + part.row;
}

const ChipDescription& RowOf(const Part& part) {
  return *FindChip(part.row);
}

// A chip that has been used: code in every word, IDs, EEPROM and a
// configuration word of its own.
SimulatedAdapterOptions UsedChip(const Part& part, std::uint32_t config) {
  SimulatedAdapterOptions options;
  options.chip.model = part.model;
  for (std::size_t i = 0; i < options.chip.program.size(); ++i) {
    options.chip.program[i] = static_cast<std::uint32_t>(0x0800 + i % 0x400);
  }
  options.chip.idLocations = {0x0007, 0x0007, 0x0007, 0x0007};
  options.chip.dataMemory.fill(0x5A);
  options.chip.configWord = config;
  // A calibrated part keeps its factory calibration through its use.
  if (const auto calibration = FactsOf(part.model).factoryCalibration) {
    options.chip.program[FactsOf(part.model).programWords - 1] = calibration->osccal;
    options.chip.configWord |= calibration->bandGap << 12;
  }
  return options;
}

// The chip's own calibration, where it has one, set aside: what a file can
// make of a chip.
PicMemories WithoutCalibration(const Part& part, PicMemories memories) {
  if (FactsOf(part.model).factoryCalibration) {
    memories.program[FactsOf(part.model).programWords - 1] = kBlankWord;
    memories.configWord &= ~0x3000u;
  }
  return memories;
}

// True when the chip holds the calibration it left the factory with.
bool KeepsCalibration(const Part& part, const PicMemories& memories) {
  const auto calibration = FactsOf(part.model).factoryCalibration;
  return !calibration ||
         (memories.program[FactsOf(part.model).programWords - 1] == calibration->osccal &&
          (memories.configWord >> 12) == calibration->bandGap);
}

struct Bench : testing::ChipJobBench {
  Bench(const Part& part, SimulatedAdapterOptions options) : ChipJobBench(std::move(options)) {
    controls.options.chip = &RowOf(part);
  }
  // The chip's memories, each as far as the part has it.
  PicMemories Chip(const Part& part) {
    PicMemories memories = adapter.Chip()->Memories();
    const PicModelFacts& facts = FactsOf(part.model);
    std::fill(memories.program.begin() + facts.programWords, memories.program.end(), kBlankWord);
    std::fill(memories.dataMemory.begin() + facts.dataBytes, memories.dataMemory.end(),
              kBlankDataByte);
    return memories;
  }
};

using testing::WordRecord;

TEST(EveryChipJobTest, AWordBeyondTheChosenChipIsRefusedByEveryReading) {
  for (const Part& part : kParts) {
    const ChipDescription& row = RowOf(part);
    const auto size = static_cast<std::uint32_t>(row.programWords);
    // An 8K-word part's memory ends where configuration memory begins.
    if (size >= 0x2000) {
      continue;
    }
    // The last word of the chip is taken; the first one past it is not, nor
    // one further on.
    for (const std::uint32_t beyond : {size, size + 0x100}) {
      const testing::TempFile file(WordRecord(size - 1, 0x0001) + WordRecord(beyond, 0x0002) +
                                   ":00000001FF\n");
      for (const bool wholeFile : {false, true}) {
        const std::string name = PartName(part) + " at " + HexValue(beyond) +
                                 (wholeFile ? ", whole file" : ", program words");
        Bench b(part, UsedChip(part, part.unprotectedConfig));
        b.controls.options.wholeFile = wholeFile;
        const PicMemories before = b.Chip(part);
        for (const std::int32_t mode : {kProgramming, kVerify}) {
          EXPECT_THAT(b.RunJob(mode, file.Path()), ElementsAre("Impossible address in file"))
              << name;
          EXPECT_THAT(b.person.failureDetails,
                      ElementsAre("at line 2: word address " + HexValue(beyond, 4) + "; the " +
                                  row.name + " has " + std::to_string(size) + " program words"))
              << name;
        }
        EXPECT_EQ(b.Chip(part), before) << name << ": nothing reached the chip";
      }
    }
  }
}

TEST(EveryChipJobTest, FastProgrammingLeavesNoOldCodeOnAnyPart) {
  const std::string file = testing::FixturePath("program_inh8m.hex");
  for (const Part& part : kParts) {
    for (const bool wasProtected : {false, true}) {
      const std::string name = PartName(part) + (wasProtected ? ", protected" : ", unprotected");
      Bench b(part, UsedChip(part, wasProtected ? part.protectedConfig : part.unprotectedConfig));
      b.controls.options.onlyUsedWords = true;
      EXPECT_THAT(b.RunJob(kProgramming, file), IsEmpty()) << name;
      const PicMemories chip = b.Chip(part);
      const std::size_t words = RowOf(part).programWords - RowOf(part).calibrationWords;
      const auto differs = std::mismatch(chip.program.begin(), chip.program.begin() + words,
                                         b.state.programImage.begin());
      EXPECT_EQ(differs.first - chip.program.begin(), static_cast<long>(words))
          << name << ": the first word that is not the file's";
      EXPECT_TRUE(KeepsCalibration(part, chip)) << name;
      EXPECT_THAT(b.RunJob(kVerify, file), IsEmpty()) << name;
    }
  }
}

TEST(EveryChipJobTest, AFileReadFromOneChipMakesAnotherItsCopy) {
  for (const Part& part : kParts) {
    // The original: code, one blank ID location among set ones, a few EEPROM
    // bytes among blank ones.
    SimulatedAdapterOptions original;
    original.chip.model = part.model;
    for (std::uint32_t i = 0; i < 40; ++i) {
      original.chip.program[i * 5] = 0x2000 + i;
    }
    original.chip.idLocations = {0x0001, kBlankWord, 0x0003, 0x0004};
    original.chip.dataMemory[0] = 0x12;
    original.chip.dataMemory[9] = 0x00;
    original.chip.configWord = part.unprotectedConfig & ~0x3u;  // LP: not the settings' word

    Bench a(part, original);
    const testing::TempFile folder("");
    const std::string copy = folder.Folder() + "/copy.hex";
    ASSERT_THAT(a.RunRead(copy), IsEmpty()) << PartName(part);

    for (const bool fast : {false, true}) {
      for (const bool wasProtected : {false, true}) {
        const std::string name = PartName(part) + (fast ? ", fast" : ", every word") +
                                 (wasProtected ? ", over a protected chip" : "");
        Bench b(part, UsedChip(part, wasProtected ? part.protectedConfig : part.unprotectedConfig));
        b.controls.options.wholeFile = true;
        b.controls.options.onlyUsedWords = fast;
        const std::vector<std::string> failures = b.RunJob(kProgramming, copy);
        if (wasProtected && !fast && RowOf(part).family->writeErases) {
          // Writing every word cannot get past the protection: it says so.
          // The families that erase before every write get past it.
          EXPECT_THAT(failures, ElementsAre("Verify failed during programming")) << name;
          continue;
        }
        EXPECT_THAT(failures, IsEmpty()) << name;
        EXPECT_EQ(WithoutCalibration(part, b.Chip(part)), WithoutCalibration(part, a.Chip(part)))
            << name;
        EXPECT_TRUE(KeepsCalibration(part, b.Chip(part))) << name;
        EXPECT_THAT(b.RunJob(kVerify, copy), IsEmpty()) << name;
      }
    }
  }
}

TEST(EveryChipJobTest, LatchGroupsThatTheFileFillsOnlyInPart) {
  // The 87/88's four words to a write: slots 1 and 3 of the last group with
  // slot 2 left out, and a lone word in slot 1 of the second group. The 87XA's
  // eight: slots 5 and 7 of a group with 6 left out, and a lone word in slot 5
  // of the first; on the 8K parts the words above 0x1000 stay blank too.
  const testing::TempFile file(WordRecord(0x0005, 0x0105) + WordRecord(0x0FFD, 0x0FFD) +
                               WordRecord(0x0FFF, 0x0FFF) + ":00000001FF\n");
  for (const Part& part : kParts) {
    if (RowOf(part).family->latchWords == 1) {
      continue;
    }
    for (const bool fast : {true, false}) {
      const std::string name = PartName(part) + (fast ? ", fast" : ", every word");
      Bench b(part, UsedChip(part, part.unprotectedConfig));
      b.controls.options.onlyUsedWords = fast;
      EXPECT_THAT(b.RunJob(kProgramming, file.Path()), IsEmpty()) << name;
      const PicMemories chip = b.Chip(part);
      for (std::uint32_t address = 0; address < RowOf(part).programWords; ++address) {
        const std::uint32_t wanted = address == 0x0005                        ? 0x0105
                                     : address == 0x0FFD || address == 0x0FFF ? address
                                                                              : kBlankWord;
        if (chip.program[address] != wanted) {
          ADD_FAILURE() << name << ": " << HexValue(address) << " holds "
                        << HexValue(chip.program[address]);
          break;
        }
      }
    }
  }
}

TEST(EveryChipJobTest, EraseLeavesEveryPartBlankWhateverItsProtection) {
  const std::string file = testing::FixturePath("program_inh8m.hex");
  for (const Part& part : kParts) {
    for (const bool wasProtected : {false, true}) {
      const std::string name = PartName(part) + (wasProtected ? ", protected" : ", unprotected");
      Bench b(part, UsedChip(part, wasProtected ? part.protectedConfig : part.unprotectedConfig));
      EXPECT_THAT(b.RunJob(kErase, file), IsEmpty()) << name;
      const PicMemories chip = b.Chip(part);
      const std::size_t words = RowOf(part).programWords - RowOf(part).calibrationWords;
      EXPECT_TRUE(std::all_of(chip.program.begin(), chip.program.begin() + words,
                              [](std::uint32_t word) { return word == kBlankWord; }))
          << name;
      EXPECT_TRUE(KeepsCalibration(part, chip)) << name;
      EXPECT_EQ(chip.dataMemory[0], kBlankDataByte) << name;
      EXPECT_EQ(chip.idLocations[0], kBlankWord) << name;
      EXPECT_FALSE(IsCodeProtected(chip.configWord, RowOf(part).config)) << name;
    }
  }
}

TEST(EveryChipJobTest, IdLocationsAFileLeavesAloneSurviveProgrammingOnEveryPart) {
  // The 62xA's erase of program memory takes its ID locations along: they are
  // written back. A file's own IDs replace only the ones it sets.
  const testing::TempFile file(WordRecord(0x0000, 0x2805) + WordRecord(0x2001, 0x0009) +
                               ":00000001FF\n");
  for (const Part& part : kParts) {
    for (const bool fast : {true, false}) {
      const std::string name = PartName(part) + (fast ? ", fast" : ", every word");
      Bench b(part, UsedChip(part, part.unprotectedConfig));
      b.controls.options.wholeFile = true;
      b.controls.options.onlyUsedWords = fast;
      EXPECT_THAT(b.RunJob(kProgramming, file.Path()), IsEmpty()) << name;
      EXPECT_EQ(b.Chip(part).idLocations, (std::array<std::uint32_t, 4>{7, 9, 7, 7})) << name;
    }
  }
}

}  // namespace
}  // namespace vestra
