// Whole jobs with the whole-file reading: a file with code, ID locations, a
// configuration word and EEPROM data, programmed, verified and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "job/programming_job.h"
#include "sim/simulated_adapter.h"
#include "tests/job/chip_job_bench.h"
#include "tests/job/temp_file.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fixtures.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using testing::FakeClockView;
using ::testing::IsEmpty;

// Code, IDs 1 to 4, configuration word 0x3FF1, EEPROM bytes 0x5A 0xA5 0x12,
// after an INHX32 address record.
const std::string kWholeChipFile = vestra::testing::FixturePath("whole_chip_inhx32.hex");

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The whole-file reading turned on, and the chip's memories at a glance.
struct Bench : testing::ChipJobBench {
  explicit Bench(SimulatedAdapterOptions options = {}) : ChipJobBench(std::move(options)) {
    controls.options.wholeFile = true;
  }
  PicMemories Chip() { return adapter.Chip()->Memories(); }
};

TEST(WholeChipJobTest, ProgramsAndVerifiesEverythingTheFileSets) {
  Bench b;
  EXPECT_THAT(b.RunJob(kProgramming, kWholeChipFile), IsEmpty());
  const PicMemories chip = b.Chip();
  EXPECT_EQ(chip.program[0], 0x1683u);
  EXPECT_EQ(chip.idLocations, (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(chip.configWord, 0x3FF1u) << "the file's word, not the settings' 0x3FF9";
  EXPECT_EQ(chip.dataMemory[0], 0x5A);
  EXPECT_EQ(chip.dataMemory[1], 0xA5);
  EXPECT_EQ(chip.dataMemory[2], 0x12);
  EXPECT_EQ(chip.dataMemory[3], 0xFF);
  EXPECT_EQ(b.summary.fileConfigWord, 0x3FF1u);
  EXPECT_EQ(b.summary.idsWritten, 4u);
  EXPECT_EQ(b.summary.eepromBytesWritten, 3u);
  EXPECT_THAT(b.summary.notes, IsEmpty());
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);

  EXPECT_THAT(b.RunJob(kVerify, kWholeChipFile), IsEmpty());
}

TEST(WholeChipJobTest, VerifyComparesEachMemoryTheFileSets) {
  Bench programmed;
  ASSERT_THAT(programmed.RunJob(kProgramming, kWholeChipFile), IsEmpty());
  const PicMemories good = programmed.Chip();
  struct Case {
    const char* name;
    void (*change)(PicOptions&);
    std::string failure, detail;
  };
  const Case cases[] = {
      {"one EEPROM byte", [](PicOptions& c) { c.dataMemory[2] = 0x13; },
       "Data EEPROM verify failed", "at 0x02: expected 0x12, read 0x13"},
      {"one ID location", [](PicOptions& c) { c.idLocations[1] = 0x3FFF; },
       "ID location verify failed", "at 0x2001: expected 0x0002, read 0x3FFF"},
      {"the configuration word", [](PicOptions& c) { c.configWord = 0x3FF9; },
       "Configuration word verify failed", "at 0x2007: expected 0x3FF1, read 0x3FF9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedAdapterOptions options;
    options.chip.program = good.program;
    options.chip.idLocations = good.idLocations;
    options.chip.configWord = good.configWord;
    options.chip.dataMemory = good.dataMemory;
    c.change(options.chip);
    Bench b(options);
    EXPECT_THAT(b.RunJob(kVerify, kWholeChipFile), ElementsAre(c.failure));
    EXPECT_THAT(b.person.failureDetails, ElementsAre(c.detail));
    EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
  }
}

TEST(WholeChipJobTest, ProgramWordsReadingRefusesTheFileAndSaysWhatWouldTakeIt) {
  Bench b;
  b.controls.options.wholeFile = false;
  b.controls.remedy = "the whole-file reading programs it";
  EXPECT_THAT(b.RunJob(kProgramming, kWholeChipFile), ElementsAre("Impossible address in file"));
  EXPECT_THAT(
      b.person.failureDetails,
      ElementsAre("at line 5: word address 0x2000; the PIC16F84/84A has 1024 program words; "
                  "it is an ID location\nthe whole-file reading programs it"));
  EXPECT_EQ(b.Chip().program[0], kBlankWord) << "nothing reached the chip";
}

TEST(WholeChipJobTest, SettingsWinOverTheFilesConfigurationWordWhenAskedAndSaySo) {
  Bench b;
  b.controls.options.settingsOverFileConfig = true;
  EXPECT_THAT(b.RunJob(kProgramming, kWholeChipFile), IsEmpty());
  EXPECT_EQ(b.Chip().configWord, 0x3FF9u);
  EXPECT_THAT(b.summary.notes,
              ElementsAre("the file's configuration word 0x3FF1 was replaced by the settings' "
                          "0x3FF9"));
  EXPECT_THAT(b.RunJob(kVerify, kWholeChipFile), IsEmpty()) << "verified against what was written";
}

TEST(WholeChipJobTest, ReadBackProgramsABlankChipIntoTheSameState) {
  for (const std::int32_t layout : {0, 1}) {
    SCOPED_TRACE(layout);
    Bench first;
    ASSERT_THAT(first.RunJob(kProgramming, kWholeChipFile), IsEmpty());
    const testing::TempFile folder("");
    const std::string copy = folder.Folder() + "/copy.hex";
    first.controls.controls.formatChoice = layout;
    EXPECT_THAT(first.RunRead(copy), IsEmpty());
    EXPECT_EQ(first.outcome, JobOutcome::Completed);
    EXPECT_EQ(first.summary.readInto, copy);
    EXPECT_EQ(first.read.deviceId, 0x0562u) << "the 'F84A answers its ID";

    Bench second;
    second.controls.controls.formatChoice = layout;
    EXPECT_THAT(second.RunJob(kProgramming, copy), IsEmpty());
    EXPECT_EQ(second.Chip(), first.Chip());
  }
}

TEST(WholeChipJobTest, ReadThatDoesNotCompleteLeavesTheFileAsItWas) {
  const testing::TempFile existing("old contents\n", "chip.hex");
  struct Case {
    const char* name;
    SimulatedAdapterOptions options;
    int cancelAt;  // -1: none
    JobOutcome outcome;
  };
  const Case cases[] = {
      {"cancelled halfway", {}, 512, JobOutcome::Cancelled},
      {"no adapter", SimulatedAdapterOptions::NoAdapter(true), -1, JobOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.options);
    if (c.cancelAt >= 0) {
      b.person.cancelAtTake = {c.cancelAt};
    }
    b.RunRead(existing.Path());
    EXPECT_EQ(b.outcome, c.outcome);
    EXPECT_EQ(ReadAll(existing.Path()), "old contents\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(existing.Folder()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing left beside it";
    EXPECT_EQ(b.state.lineShadow.value, c.outcome == JobOutcome::Failed ? 0x0Bu : 0x0Fu);
  }
}

TEST(WholeChipJobTest, ProtectedChipsProgramMemoryStaysOutOfTheFileWithANote) {
  SimulatedAdapterOptions options;
  options.chip.program.fill(0x0123);
  options.chip.configWord = 0x000F;
  Bench b(options);
  const testing::TempFile folder("");
  const std::string path = folder.Folder() + "/protected.hex";
  EXPECT_THAT(b.RunRead(path), IsEmpty());
  EXPECT_EQ(b.read.program[0], 0x0000u) << "read as the chip answers";
  EXPECT_THAT(b.summary.notes, ElementsAre("the chip is code-protected: its program memory reads "
                                           "as zeros and is left out of the file"));
  EXPECT_THAT(ReadAll(path), ::testing::StartsWith(":08400000")) << "the ID locations come first";

  EXPECT_THAT(b.RunRead(""), IsEmpty());
  EXPECT_THAT(b.summary.notes,
              ElementsAre("the chip is code-protected: its program memory reads as zeros"));
}

}  // namespace
}  // namespace vestra
