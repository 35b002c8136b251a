// The job's order of steps and its failure path, against adapters without a
// chip (data line looped back, or no adapter at all).
#include "job/programming_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/failure_message.h"
#include "device/ppdev_port.h"
#include "job/input_file.h"
#include "tests/job/fake_controls.h"
#include "tests/job/temp_file.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_port.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using ::testing::HasSubstr;
using testing::RecordingPort;
using testing::StatusRule;
using testing::TempFile;

constexpr const char* kBlankProgram = ":00000001FF\n";
constexpr const char* kDamagedProgram = ":0400000001020304F0\n:00000001FF\n";

struct Bench {
  explicit Bench(StatusRule rule = StatusRule::LoopbackD0) : port(rule, &clock) {
    controls.controls.oscillator = 1;
    controls.controls.formatChoice = 0;
    controls.controls.mode = kProgramming;
    state.configWord = 0xABCD;
  }
  JobOutcome Run() {
    ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
    return job.Run();
  }
  std::vector<std::string> Failures() const { return person.Failures(); }

  FakeClock clock;
  RecordingPort port;
  BorrowedPortConnector connector{port};
  testing::FakeControls controls;
  ProgrammerState state;
  testing::ScriptedOperator person{&state.lineShadow};
  std::int32_t cancelFlag = 7;
};

TEST(ProgrammingJobTest, FailuresComeInTheOrderTheirCausesAreMet) {
  const TempFile good(kBlankProgram);
  const TempFile damaged(kDamagedProgram);
  struct Case {
    const char* name;
    std::string file;
    StatusRule adapter;
    std::int32_t mode;
    std::string failure;
  };
  const Case cases[] = {
      {"missing file before missing adapter", "/nonexistent/x.hex", StatusRule::StuckAt1,
       kProgramming, "The file was not opened "},
      {"empty file name", "", StatusRule::LoopbackD0, kProgramming, "The file was not opened "},
      {"a folder is not a file", good.Folder(), StatusRule::LoopbackD0, kVerify,
       "The file was not opened "},
      {"missing adapter before a damaged file", damaged.Path(), StatusRule::StuckAt0, kVerify,
       "Hardware fault.  Check power, connections and port used."},
      {"damaged file", damaged.Path(), StatusRule::LoopbackD0, kProgramming,
       "Checksum error in file"},
      {"erase needs a readable file", "/nonexistent/x.hex", StatusRule::LoopbackD0, kErase,
       "The file was not opened "},
      {"erase needs a sound file", damaged.Path(), StatusRule::LoopbackD0, kErase,
       "Checksum error in file"},
  };
  for (const auto& c : cases) {
    Bench b(c.adapter);
    b.controls.controls.fileName = c.file;
    b.controls.controls.mode = c.mode;
    EXPECT_EQ(b.Run(), JobOutcome::Failed) << c.name;
    EXPECT_THAT(b.Failures(), ElementsAre(c.failure)) << c.name;
    EXPECT_EQ(b.cancelFlag, 0) << c.name;
    // No pass ran: no window, and the chip never went into programming mode.
    EXPECT_THAT(b.person.log, ElementsAre("failure " + c.failure)) << c.name;
  }
}

TEST(ProgrammingJobTest, FileThatDoesNotOpenTouchesNothingElse) {
  Bench b;
  b.controls.controls.fileName = "/nonexistent/x.hex";
  b.state.programImage.fill(0x1234);
  b.Run();
  EXPECT_EQ(b.controls.exchanges, 0);
  EXPECT_EQ(b.state.configWord, 0xABCDu);
  EXPECT_TRUE(b.port.Log().empty());
  EXPECT_EQ(b.state.programImage[0], 0x1234u);
}

TEST(ProgrammingJobTest, HardwareFaultLeavesTheImageAndTheLinesAsTheCheckLeftThem) {
  const TempFile good(":020000000528D1\n:00000001FF\n");
  Bench b(StatusRule::StuckAt1);
  b.controls.controls.fileName = good.Path();
  b.state.programImage.fill(0x1234);
  b.Run();
  EXPECT_EQ(b.state.configWord, 0x3FF9u) << "settings were taken";
  EXPECT_EQ(b.state.programImage[0], 0x1234u) << "not blanked, not read";
  EXPECT_EQ(b.state.lineShadow.value, 0x0Bu);
}

TEST(ProgrammingJobTest, ReaderFailureLeavesWordsStoredBeforeIt) {
  // Word 0 is stored, then the second record's checksum fails.
  const TempFile file(":020000000528D1\n:02000200FFFF00\n");
  Bench b;
  b.controls.controls.fileName = file.Path();
  b.Run();
  EXPECT_THAT(b.Failures(), ElementsAre("Checksum error in file"));
  EXPECT_EQ(b.state.programImage[0], 0x2805u);
  EXPECT_EQ(b.state.programImage[1], 0xFFFFu);
  EXPECT_EQ(b.state.programImage[2], 0x3FFFu);
  EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
}

TEST(ProgrammingJobTest, BlankFileThroughLoopbackRunsEveryPassOfItsMode) {
  const TempFile blank(kBlankProgram);
  struct Case {
    std::int32_t mode;
    std::int32_t oscillator, watchdog, powerUp;
    JobOutcome outcome;
    int windows;
    std::vector<std::string> failures;
  };
  const Case cases[] = {
      // With no chip every word and the configuration word read as all ones:
      // only the settings that ask for 0x3FFF (RC, watchdog on, power-up timer
      // off, unprotected) pass the configuration check.
      {kProgramming, 3, 1, 0, JobOutcome::Completed, 2, {}},
      {kProgramming, 1, 0, 0, JobOutcome::Failed, 2, {"Fuse programming failure !"}},
      {kVerify, 1, 0, 0, JobOutcome::Completed, 1, {}},
      {kErase, 1, 0, 0, JobOutcome::Completed, 1, {}},
      {7, 3, 1, 0, JobOutcome::Completed, 2, {}},  // any other mode programs
  };
  for (const auto& c : cases) {
    Bench b;
    b.controls.controls.fileName = blank.Path();
    b.controls.controls.mode = c.mode;
    b.controls.controls.oscillator = c.oscillator;
    b.controls.controls.watchdogTimer = c.watchdog;
    b.controls.controls.powerUpTimer = c.powerUp;
    EXPECT_EQ(b.Run(), c.outcome) << c.mode;
    EXPECT_EQ(b.Failures(), c.failures) << c.mode;
    EXPECT_EQ(std::count(b.person.log.begin(), b.person.log.end(), "open"), c.windows) << c.mode;
    EXPECT_EQ(b.controls.exchanges, 2) << c.mode;
    EXPECT_EQ(b.state.lineShadow.value, 0x0Fu) << c.mode;
  }
}

TEST(ProgrammingJobTest, CompletedJobEndsWithTheLeaveSequenceTwice) {
  const TempFile blank(kBlankProgram);
  Bench b;
  b.controls.controls.fileName = blank.Path();
  b.controls.controls.mode = kVerify;
  b.Run();
  const auto writes = b.port.DataWrites();
  EXPECT_THAT(std::vector<std::uint8_t>(writes.end() - 4, writes.end()),
              ElementsAre(0x0B, 0x0F, 0x0F, 0x0F));
}

TEST(ProgrammingJobTest, CancelledProgrammingSkipsTheLaterPasses) {
  const TempFile blank(kBlankProgram);
  for (int take : {0, 700, 1024 + 5}) {  // in the programming pass, and in the verify pass
    Bench b;
    b.controls.controls.fileName = blank.Path();
    b.person.cancelAtTake = {take};
    EXPECT_EQ(b.Run(), JobOutcome::Cancelled) << take;
    EXPECT_TRUE(b.Failures().empty()) << take;
    EXPECT_EQ(b.cancelFlag, 1);
    const int windows = take < 1024 ? 1 : 2;
    EXPECT_EQ(std::count(b.person.log.begin(), b.person.log.end(), "open"), windows) << take;
    EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
    // The configuration word was never programmed: its frames would have come
    // after the last window closed.
    const auto writes = b.port.DataWrites();
    EXPECT_THAT(std::vector<std::uint8_t>(writes.end() - 4, writes.end()),
                ElementsAre(0x0B, 0x0F, 0x0F, 0x0F));
  }
}

TEST(ProgrammingJobTest, OpensTheWholeNameItIsGiven) {
  // A 104-character path whose first 100 characters name another file: the
  // job opens the long one (damaged here), never the prefix (blank). Only the
  // dialog limits its names.
  const TempFile folder(kBlankProgram);
  const std::size_t folderLength = folder.Folder().size() + 1;
  ASSERT_LT(folderLength, 90u);
  const std::string prefix =
      folder.Add(std::string(100 - folderLength - 4, 'n') + ".hex", kBlankProgram);
  ASSERT_EQ(prefix.size(), 100u);
  const std::string whole =
      folder.Add(std::filesystem::path(prefix).filename().string() + ".old", kDamagedProgram);
  ASSERT_EQ(whole.size(), 104u);
  struct Case {
    std::string name;
    JobOutcome outcome;
  };
  for (const auto& c : {Case{prefix, JobOutcome::Completed}, Case{whole, JobOutcome::Failed}}) {
    Bench b;
    b.controls.controls.fileName = c.name;
    b.controls.controls.mode = kVerify;
    EXPECT_EQ(b.Run(), c.outcome) << c.name;
  }
}

TEST(InputFileTest, FailureNamesTheFileAndTheSystemsReasonOrNotARegularFile) {
  const TempFile file(kBlankProgram);
  EXPECT_NO_THROW(InputFile{file.Path()});
  const std::string missing = file.Folder() + "/missing.hex";
  for (const auto& [name, detail] :
       {std::pair{missing, missing + ": No such file or directory"},
        {file.Folder(), file.Folder() + ": not a regular file"},
        {std::string("/dev/null"), std::string("/dev/null: not a regular file")},
        {std::string(), std::string(": No such file or directory")}}) {
    try {
      InputFile opened(name);
      ADD_FAILURE() << name << " opened";
    } catch (const FailureMessage& failure) {
      EXPECT_EQ(failure.Text(), kFileNotOpenedMessage);
      EXPECT_EQ(failure.Detail(), detail);
    }
  }
}

TEST(ProgrammingJobTest, PortThatCannotBeOpenedIsReportedInPlaceOfTheAdapterCheck) {
  const TempFile blank(kBlankProgram);
  Bench b;
  ProcessEndGuard guard;
  PpdevPortConnector missing("/nonexistent/parport7", guard);
  ProgrammingJob job(b.controls, b.person, missing, b.clock, b.state, b.cancelFlag);
  b.controls.controls.fileName = blank.Path();
  EXPECT_EQ(job.Run(), JobOutcome::Failed);
  ASSERT_EQ(b.Failures().size(), 1u);
  EXPECT_THAT(b.Failures()[0], HasSubstr("/nonexistent/parport7"));
  EXPECT_EQ(b.state.configWord, 0x3FF9u);
}

}  // namespace
}  // namespace vestra
