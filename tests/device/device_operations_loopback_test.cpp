// Device operations against an adapter with no chip: the data line loops back,
// so every word reads 0x3FFF. This pins down the frames, counts and ways out
// without a chip model in the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "base/failure_message.h"
#include "device/chip_table.h"
#include "device/device_operations.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_port.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using testing::RecordingPort;
using testing::ScriptedOperator;

struct Bench {
  Bench() { image.fill(kBlankWord); }
  DeviceOperations Operations(std::uint32_t configWord = 0x1F) {
    return DeviceOperations(lines, person, *chip, image, configWord, cancelFlag);
  }
  // Runs `op` and returns its failure text, or "" when it returned.
  template <class Op>
  std::string Run(Op op) {
    try {
      op();
    } catch (const FailureMessage& failure) {
      return failure.what();
    }
    return "";
  }

  FakeClock clock{0, 1};
  RecordingPort port{testing::StatusRule::LoopbackD0, &clock};
  LineShadow shadow{0x0F};
  PortLines lines{port, clock, shadow};
  ScriptedOperator person{&shadow};
  ProgramImage image;
  std::int32_t cancelFlag = 0;
  // The older part checks only the low five bits of its configuration word.
  const ChipDescription* chip = FindChip("16c84");
};

TEST(DeviceOperationsLoopbackTest, WhatPassesWithNoChip) {
  struct Case {
    const char* name;
    const char* chip;
    std::size_t nonBlankAt;  // kProgramWords for an all-blank image
    std::uint32_t configWord;
    std::string programFailure, verifyFailure, eraseFailure, configFailure;
    int programSteps;
  };
  const Case cases[] = {
      {"blank image", "16c84", kProgramWords, 0x1F, "", "", "", "", 1024},
      {"word 5 not blank", "16c84", 5, 0x11, "Verify failed during programming", "Verify failed",
       "", "Fuse programming failure !", 5},
      // Every one of the 'F84's 14 bits is compared: a word with any bit clear
      // cannot pass where every bit reads 1.
      {"'F84, blank word", "16f84", kProgramWords, 0x3FFF, "", "", "", "", 1024},
      {"'F84, bit 13 clear", "16f84", kProgramWords, 0x1FFF, "", "", "",
       "Fuse programming failure !", 1024},
  };
  for (const auto& c : cases) {
    Bench b;
    b.chip = FindChip(c.chip);
    if (c.nonBlankAt < kProgramWords) {
      b.image[c.nonBlankAt] = 0x2805;
    }
    auto ops = b.Operations(c.configWord);
    EXPECT_EQ(b.Run([&] { ops.ProgramDevice(); }), c.programFailure) << c.name;
    EXPECT_EQ(b.person.steps, c.programSteps) << c.name;
    EXPECT_EQ(b.Run([&] { ops.VerifyDevice(); }), c.verifyFailure) << c.name;
    EXPECT_EQ(b.Run([&] { ops.EraseDevice(); }), c.eraseFailure) << c.name;
    EXPECT_EQ(b.Run([&] { ops.ProgramConfiguration(); }), c.configFailure) << c.name;
    EXPECT_EQ(b.shadow.value, 0x0Fu) << c.name;
    EXPECT_EQ(b.person.openWindows, 0) << c.name;
    EXPECT_EQ(b.cancelFlag, 0) << c.name;
  }
}

TEST(DeviceOperationsLoopbackTest, PortAccessesPerWord) {
  // Enter and leave are two data writes each; everything else is per word.
  Bench b;
  auto ops = b.Operations();
  ops.ProgramDevice();
  EXPECT_EQ(b.port.Log().size(), 4u + 1024u * 176u);
  b.port.ClearLog();
  ops.VerifyDevice();
  EXPECT_EQ(b.port.Log().size(), 4u + 1024u * 88u);
}

TEST(DeviceOperationsLoopbackTest, WordLoopTalksToTheProgressWindowInOrder) {
  Bench b;
  auto ops = b.Operations();
  ops.VerifyDevice();
  EXPECT_THAT(b.person.log, ElementsAre("open", "status \t\t   VERIFY", "range 0 1024", "step 1",
                                        "close lines=0x0F"));
  EXPECT_EQ(b.person.takes, 1024);
  EXPECT_EQ(b.person.steps, 1024);
}

TEST(DeviceOperationsLoopbackTest, FailureLeavesProgrammingModeBeforeTheWindowCloses) {
  Bench b;
  b.image[0] = 0x0000;
  auto ops = b.Operations();
  EXPECT_EQ(b.Run([&] { ops.ProgramDevice(); }), "Verify failed during programming");
  EXPECT_THAT(b.person.log, ElementsAre("open", "status \t\tPROGRAMMING", "range 0 1024", "step 1",
                                        "close lines=0x0F"));
  const auto writes = b.port.DataWrites();
  EXPECT_THAT(std::vector<std::uint8_t>(writes.end() - 2, writes.end()), ElementsAre(0x0B, 0x0F));
}

TEST(DeviceOperationsLoopbackTest, CancelQuestionAndItsAnswers) {
  struct Case {
    const char* name;
    std::set<int> cancelAtTake;
    std::deque<bool> answers;
    int cancelFlag;
    int steps;
    int questions;
  };
  const Case cases[] = {
      {"confirmed at the first word", {0}, {true}, 1, 0, 1},
      {"confirmed in the middle", {500}, {true}, 1, 500, 1},
      {"answered No, then confirmed later", {10, 20}, {false, true}, 1, 20, 2},
      {"answered No", {10}, {false}, 0, 1024, 1},
      {"pressed after the last word's check", {1024}, {true}, 0, 1024, 0},
  };
  for (const auto& c : cases) {
    Bench b;
    b.person.cancelAtTake = c.cancelAtTake;
    b.person.answers = c.answers;
    auto ops = b.Operations();
    EXPECT_EQ(b.Run([&] { ops.ProgramDevice(); }), "") << c.name;
    EXPECT_EQ(b.cancelFlag, c.cancelFlag) << c.name;
    EXPECT_EQ(b.person.steps, c.steps) << c.name;
    EXPECT_EQ(std::count(b.person.log.begin(), b.person.log.end(),
                         "ask Are you sure you want to Cancel?"),
              c.questions)
        << c.name;
    EXPECT_EQ(b.person.log.back(), "close lines=0x0F") << c.name;
    EXPECT_EQ(b.person.openWindows, 0) << c.name;
  }
}

TEST(DeviceOperationsLoopbackTest, CancelAtTheFirstWordStillEntersAndLeaves) {
  Bench b;
  b.person.cancelAtTake = {0};
  auto ops = b.Operations();
  ops.VerifyDevice();
  EXPECT_THAT(b.port.DataWrites(), ElementsAre(0x0B, 0x03, 0x0B, 0x0F));
}

// A port that fails once, at a given data write, as a disconnected device would.
class FailingPort final : public Port {
 public:
  FailingPort(Port& inner, int failAt) : inner_(inner), failAt_(failAt) {}
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (writes_++ == failAt_) {
      throw FailureMessage("port gone");
    }
    inner_.PortOut(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override { return inner_.PortIn(address); }

 private:
  Port& inner_;
  int failAt_;
  int writes_ = 0;
};

// The passes that write, each as a call on the operations.
const std::function<void(DeviceOperations&)> kWritingPasses[] = {
    [](DeviceOperations& ops) { ops.ProgramDevice(); },
    [](DeviceOperations& ops) { ops.ProgramUsedWords(); },
    [](DeviceOperations& ops) { ops.EraseDevice(); },
    [](DeviceOperations& ops) { ops.ProgramConfiguration(); },
};

TEST(DeviceOperationsLoopbackTest, PortErrorInsideAPassStillLeavesProgrammingMode) {
  // For the fast pass: 100 falls in its reading of the configuration word,
  // 300 in its bulk erase, 5000 among the words it steps over and 14500 in
  // the read-back of word 700.
  for (int failAt : {1, 100, 300, 5000, 14500}) {
    for (const auto& pass : kWritingPasses) {
      Bench b;
      b.image[700] = 0x2805;
      FailingPort failing(b.port, failAt);
      PortLines lines(failing, b.clock, b.shadow);
      DeviceOperations ops(lines, b.person, *b.chip, b.image, 0x1F, b.cancelFlag);
      const auto failure = b.Run([&] { pass(ops); });
      if (failure.empty()) {
        continue;  // the pass was over before the port failed
      }
      EXPECT_EQ(failure, "port gone");
      EXPECT_EQ(b.port.DataWrites().back(), 0x0F) << failAt;
      EXPECT_EQ(b.shadow.value, 0x0Fu) << failAt;
      EXPECT_EQ(b.person.openWindows, 0) << failAt;
    }
  }
}

// An error before a pass's first word (here its progress window cannot be
// made) must not leave the chip powered either; ERASE's blank check and the
// fast programming pass start with the chip still in programming mode from
// their erase.
TEST(DeviceOperationsLoopbackTest, ErrorOpeningAPassWindowLeavesTheLinesIdle) {
  const std::function<void(DeviceOperations&)> passes[] = {
      [](DeviceOperations& ops) { ops.ProgramDevice(); },
      [](DeviceOperations& ops) { ops.ProgramUsedWords(); },
      [](DeviceOperations& ops) { ops.VerifyDevice(); },
      [](DeviceOperations& ops) { ops.EraseDevice(); },
  };
  for (const auto& pass : passes) {
    Bench b;
    b.person.creationThrows = true;
    auto ops = b.Operations();
    EXPECT_THROW(pass(ops), std::bad_alloc);
    EXPECT_EQ(b.shadow.value, 0x0Fu);
    const auto writes = b.port.DataWrites();
    EXPECT_TRUE(writes.empty() || writes.back() == 0x0F);
  }
}

}  // namespace
}  // namespace vestra
