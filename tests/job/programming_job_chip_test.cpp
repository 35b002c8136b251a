// Whole jobs against the emulated chip, the way a person uses them: program a
// file, verify it, erase, and verify again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

#include "job/programming_job.h"
#include "sim/simulated_adapter.h"
#include "tests/job/chip_job_bench.h"
#include "tests/job/fake_controls.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recorded_sequence.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using testing::FakeClockView;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

std::string Fixture(const char* name) {
  return vestra::testing::FixturePath(name);
}

using Bench = testing::ChipJobBench;

// The program of the fixture files, as the reader leaves it in the image.
ProgramImage FixtureProgram() {
  Bench b;
  b.RunJob(kProgramming, Fixture("program_inh8m.hex"));
  return b.state.programImage;
}

TEST(ProgrammingJobChipTest, ProgramVerifyEraseVerify) {
  Bench b;
  b.controls.controls.watchdogTimer = 1;
  EXPECT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), IsEmpty());
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    ASSERT_EQ(b.adapter.Chip()->ProgramWord(address), b.state.programImage[address]) << address;
  }
  EXPECT_NE(b.state.programImage[0], kBlankWord) << "the fixture must hold a program";
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu);

  // The same program in the other layout verifies against it.
  b.controls.controls.formatChoice = 1;
  EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh16m.hex")), IsEmpty());
  b.controls.controls.formatChoice = 0;
  EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m_dos.hex")), IsEmpty());

  EXPECT_THAT(b.RunJob(kErase, Fixture("program_inh8m.hex")), IsEmpty());
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), kBlankWord);
  EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m.hex")), ElementsAre("Verify failed"));
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
}

TEST(ProgrammingJobChipTest, VerifyAndEraseNeverWriteTheConfigurationWord) {
  Bench b(SimulatedAdapterOptions::ChipHolding({}, 0x3FFF));
  b.RunJob(kVerify, Fixture("program_inh8m.hex"));
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFFu);
  EXPECT_EQ(b.state.configWord, 0x3FF9u) << "computed all the same";
}

TEST(ProgrammingJobChipTest, ChipFailuresAreShownAndStopTheLaterPasses) {
  SimulatedAdapterOptions stuckCell;
  stuckCell.chip.stuckCells = {{5, 0x0000}};
  SimulatedAdapterOptions stuckConfig;
  stuckConfig.chip.stuckCells = {{0x2007, 0x3FF0}};  // unprotected, oscillator LP
  struct Case {
    const char* name;
    SimulatedAdapterOptions options;
    std::string failure;
    int windows;
  };
  const Case cases[] = {
      {"a cell that will not program", stuckCell, "Verify failed during programming", 1},
      {"a configuration word that will not program", stuckConfig, "Fuse programming failure !", 2},
  };
  for (const auto& c : cases) {
    Bench b(c.options);
    EXPECT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), ElementsAre(c.failure))
        << c.name;
    EXPECT_EQ(std::count(b.person.log.begin(), b.person.log.end(), "open"), c.windows) << c.name;
    EXPECT_EQ(b.state.lineShadow.value, 0x0Fu) << c.name;
    EXPECT_EQ(b.adapter.Chip()->CurrentMode(), EmulatedPic::Mode::Off) << c.name;
  }
}

TEST(ProgrammingJobChipTest, TwoJobsInARowEachReadTheFileAgain) {
  Bench b;
  b.RunJob(kProgramming, Fixture("program_inh8m.hex"));
  b.state.programImage.fill(0);
  EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m.hex")), IsEmpty());
}

TEST(ProgrammingJobChipTest, ProtectionBoxDecidesWhetherTheChipCanBeReadBack) {
  struct Case {
    const char* chip;
    PicModel model;
    std::int32_t codeProtection;
    std::vector<std::string> laterVerify;
  };
  const Case cases[] = {
      {"16f84", PicModel::Pic16F84, 0, {}},
      {"16f84", PicModel::Pic16F84A, 0, {}},
      {"16f84", PicModel::Pic16F84A, 1, {"Verify failed"}},
      {"16c84", PicModel::Pic16C84, 0, {}},
      {"16c84", PicModel::Pic16C84, 1, {"Verify failed"}},
  };
  for (const Case& c : cases) {
    SimulatedAdapterOptions options;
    options.chip.model = c.model;
    Bench b(options);
    b.controls.options.chip = FindChip(c.chip);
    b.controls.controls.codeProtection = c.codeProtection;
    b.controls.controls.powerUpTimer = 1;
    EXPECT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), IsEmpty()) << c.chip;
    EXPECT_EQ(b.adapter.Chip()->CodeProtected(), c.codeProtection != 0) << c.chip;
    EXPECT_EQ(b.RunJob(kVerify, Fixture("program_inh8m.hex")), c.laterVerify) << c.chip;
  }
}

TEST(ProgrammingJobChipTest, SmallerChipKeepsItsProgram) {
  // On a 512-word part, words 512 and up are words 0 and up again: a pass over
  // 1024 words would overwrite the program with the image's blank upper half.
  SimulatedAdapterOptions options;
  options.chip.model = PicModel::Pic16F83;
  Bench b(options);
  b.controls.options.chip = FindChip("16f83");
  EXPECT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), IsEmpty());
  EXPECT_THAT(b.person.log, ::testing::Contains("range 0 512"));
  for (std::uint32_t address = 0; address < 512; ++address) {
    ASSERT_EQ(b.adapter.Chip()->ProgramWord(address), b.state.programImage[address]) << address;
  }
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FF9u);
  EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m.hex")), IsEmpty());
}

TEST(ProgrammingJobChipTest, OlderPartGetsTheRecordedSequenceAccessForAccess) {
  testing::FakeControls controls;
  controls.options.chip = FindChip("16c84");
  controls.controls = testing::RecordedJobFields();
  const testing::SequenceRun run = testing::RunRecordedJob(controls);
  EXPECT_EQ(run.outcome, JobOutcome::Completed);
  EXPECT_EQ(run.configWord, 0x15u);
  EXPECT_EQ(run.accesses, testing::kRecordedAccesses);
  EXPECT_EQ(run.digest, testing::kRecordedDigest);
}

// Each failure keeps its fixed text and says, beside it, where and what.
TEST(ProgrammingJobChipTest, FailuresCarryTheirDetail) {
  const ProgramImage program = FixtureProgram();
  ASSERT_EQ(program[5], 0x0186u) << "the cases below are written for this program";
  ProgramImage oneWordOff = program;
  oneWordOff[5] = 0x0180;
  SimulatedAdapterOptions cellStuckLow;
  cellStuckLow.chip.stuckCells = {{5, 0x0000}};
  SimulatedAdapterOptions firstCellStuckLow;
  firstCellStuckLow.chip.stuckCells = {{0, 0x0000}};
  SimulatedAdapterOptions configStuck;
  configStuck.chip.stuckCells = {{0x2007, 0x3FF0}};
  constexpr std::uint32_t kProtected = 0x0001;  // XT, code protection on

  struct Case {
    const char* name;
    SimulatedAdapterOptions options;
    std::int32_t mode;
    const char* file;
    std::int32_t format;  // 0 INH8M, 1 INH16M
    const char* failure;
    const char* detail;
  };
  const Case cases[] = {
      {"one word differs", SimulatedAdapterOptions::ChipHolding(oneWordOff, 0x3FFF), kVerify,
       "program_inh8m.hex", 0, "Verify failed", "at 0x0005: expected 0x0186, read 0x0180"},
      {"one cell will not program", cellStuckLow, kProgramming, "program_inh8m.hex", 0,
       "Verify failed during programming", "at 0x0005: expected 0x0186, read 0x0000"},
      {"a protected chip", SimulatedAdapterOptions::ChipHolding(program, kProtected), kVerify,
       "program_inh8m.hex", 0, "Verify failed",
       "at 0x0000: expected 0x1683, read 0x0000\n"
       "every word read so far is 0x0000: the chip is probably code-protected; ERASE it first"},
      {"no chip", SimulatedAdapterOptions::NoChip(), kProgramming, "program_inh8m.hex", 0,
       "Verify failed during programming",
       "at 0x0000: expected 0x1683, read 0x3FFF\n"
       "every word read so far is 0x3FFF: no chip, no supply on it, or a chip still blank"},
      {"a blank check after an erase guesses nothing", firstCellStuckLow, kErase,
       "program_inh8m.hex", 0, "Verify failed", "at 0x0000: expected 0x3FFF, read 0x0000"},
      {"a configuration word that will not program", configStuck, kProgramming, "program_inh8m.hex",
       0, "Fuse programming failure !", "configuration word at 0x2007: wrote 0x3FF9, read 0x3FF0"},
      {"an INH8M file read as INH16M",
       {},
       kProgramming,
       "program_inh8m.hex",
       1,
       "Hex digit expected in file",
       "at line 1: the line ends inside the record\n"
       "an INH8M file read as INH16M gives this; is the file INH8M?"},
      {"an INH16M file read as INH8M",
       {},
       kProgramming,
       "program_inh16m.hex",
       0,
       "Checksum error in file",
       "at line 1: the record's bytes add up to 0x36, not 0x00; the line goes on past the "
       "record's checksum\n"
       "an INH16M file read as INH8M gives this; is the file INH16M?"},
      {"a damaged line",
       {},
       kProgramming,
       "damaged_checksum_inh8m.hex",
       0,
       "Checksum error in file",
       "at line 2: the record's bytes add up to 0x01, not 0x00"},
      {"no adapter, status high", SimulatedAdapterOptions::NoAdapter(true), kProgramming,
       "program_inh8m.hex", 0, "Hardware fault.  Check power, connections and port used.",
       "first reading, data line released: status bit 6 is 1 where it should be 0\n"
       "The status line stays high: no adapter on this port, no power on it, or something "
       "holds the chip's data line (RB7) low."},
      {"no adapter, status low", SimulatedAdapterOptions::NoAdapter(false), kProgramming,
       "program_inh8m.hex", 0, "Hardware fault.  Check power, connections and port used.",
       "second reading, data line pulled low by D0: status bit 6 is 0 where it should be 1\n"
       "The status line does not follow D0: check the cable (D0 on pin 2, ACK on pin 10) and "
       "the adapter's supply."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(c.options);
    b.controls.controls.formatChoice = c.format;
    EXPECT_THAT(b.RunJob(c.mode, Fixture(c.file)), ElementsAre(c.failure));
    EXPECT_THAT(b.person.failureDetails, ElementsAre(c.detail));
  }
}

TEST(ProgrammingJobChipTest, ACompletedProgrammingSaysWhatItDid) {
  Bench b;
  b.controls.controls.watchdogTimer = 1;
  ASSERT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), IsEmpty());
  EXPECT_EQ(b.summary.wordsWritten, kProgramWords);
  EXPECT_EQ(b.summary.wordsVerified, kProgramWords);
  EXPECT_EQ(b.summary.configWordWritten, 0x3FFDu);
  EXPECT_FALSE(b.summary.wordsBlank);
  // A thousand 12 ms programming waits at the least.
  EXPECT_GT(b.summary.elapsedMs, 1024u * 12);
  EXPECT_THAT(SummaryLine(b.summary),
              MatchesRegex("Programmed 1024 words, verified 1024 words, configuration word "
                           "0x3FFD \\(XT oscillator, watchdog on, power-up timer off, code "
                           "protection off\\) in [0-9]+\\.[0-9] s"));

  // A cancel leaves out what was not done.
  b.person.cancelAtTake = {b.person.takes + 1100};
  b.RunJob(kProgramming, Fixture("program_inh8m.hex"));
  EXPECT_EQ(b.summary.wordsWritten, kProgramWords);
  EXPECT_EQ(b.summary.wordsVerified, 0u);
  EXPECT_FALSE(b.summary.configWordWritten);
}

}  // namespace
}  // namespace vestra
