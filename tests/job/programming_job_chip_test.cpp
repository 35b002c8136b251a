// Whole jobs against the emulated chip, the way a person uses them: program a
// file, verify it, erase, and verify again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

#include "job/programming_job.h"
#include "sim/simulated_adapter.h"
#include "tests/job/fake_controls.h"
#include "tests/support/digest_port.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using testing::FakeClockView;
using ::testing::IsEmpty;

std::string Fixture(const char* name) {
  return vestra::testing::FixturePath(name);
}

struct Bench {
  explicit Bench(SimulatedAdapterOptions options = {}) : adapter(view, std::move(options)) {
    controls.controls.oscillator = 1;
    controls.controls.formatChoice = 0;
  }
  std::vector<std::string> RunJob(std::int32_t mode, const std::string& file) {
    controls.controls.mode = mode;
    controls.controls.fileName = file;
    person.log.clear();
    ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
    job.Run();
    return person.Failures();
  }

  FakeClock clock{0, 1};
  FakeClockView view{clock};
  SimulatedAdapter adapter;
  BorrowedPortConnector connector{adapter};
  testing::FakeControls controls;
  ProgrammerState state;
  testing::ScriptedOperator person{&state.lineShadow};
  std::int32_t cancelFlag = 0;
};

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
    EXPECT_EQ(b.adapter.Chip()->CurrentMode(), EmulatedPic16F84::Mode::Off) << c.name;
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
  // A PROGRAMMING job for the 'C84 (XT, watchdog on), recorded once: every
  // port access, its value and the clock at it, as one digest.
  constexpr std::uint64_t kRecordedAccesses = 270722;
  constexpr std::uint64_t kRecordedDigest = 2506199406150916649ull;
  FakeClock clock{0, 1};
  FakeClockView view{clock};
  SimulatedAdapterOptions options;
  options.chip.model = PicModel::Pic16C84;
  SimulatedAdapter adapter(view, options);
  testing::DigestPort port(adapter, clock);
  BorrowedPortConnector connector(port);
  testing::FakeControls controls;
  controls.options.chip = FindChip("16c84");
  controls.controls.oscillator = 1;
  controls.controls.formatChoice = 0;
  controls.controls.watchdogTimer = 1;
  controls.controls.mode = kProgramming;
  controls.controls.fileName = Fixture("program_inh8m.hex");
  ProgrammerState state;
  testing::ScriptedOperator person{&state.lineShadow};
  std::int32_t cancelFlag = 0;
  ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
  EXPECT_EQ(job.Run(), JobOutcome::Completed);
  EXPECT_EQ(adapter.Chip()->ConfigWord(), 0x15u);
  EXPECT_EQ(port.Accesses(), kRecordedAccesses);
  EXPECT_EQ(port.Digest(), kRecordedDigest);
}

}  // namespace
}  // namespace vestra
