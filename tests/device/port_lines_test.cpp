#include "device/port_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "base/failure_message.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_port.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using testing::FakeClock;
using testing::PortAccess;
using testing::RecordingPort;
using testing::StatusRule;

struct Bench {
  explicit Bench(StatusRule rule = StatusRule::LoopbackD0) : port(rule, &clock) {}
  FakeClock clock{1000, 1};
  RecordingPort port;
  LineShadow shadow;
  PortLines lines{port, clock, shadow};
};

// Gaps between consecutive port accesses: where the clock moved, a wait ran.
std::vector<std::uint32_t> Gaps(const std::vector<PortAccess>& log) {
  std::vector<std::uint32_t> gaps;
  for (std::size_t i = 1; i < log.size(); ++i) {
    gaps.push_back(log[i].time - log[i - 1].time);
  }
  return gaps;
}

TEST(PortLinesTest, WriteLinesChangesOnlyTheMaskedBitsAndWritesTheWholeShadow) {
  Bench b;
  b.shadow.value = 0x1234'5605;
  b.lines.WriteLines(0x01, 0x0A);
  EXPECT_EQ(b.shadow.value, 0x1234'560Eu);
  // Only the low byte reaches the port.
  EXPECT_THAT(b.port.DataWrites(), ElementsAre(0x0E));
}

TEST(PortLinesTest, PrepareProgrammerWithLoopedBackDataLinePasses) {
  Bench b;
  ProgramImage image;
  image.fill(0x1234);
  b.lines.PrepareProgrammer(image);

  const auto& log = b.port.Log();
  using K = PortAccess::Kind;
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].kind, K::Out);
  EXPECT_EQ(log[0].address, kDataRegister);
  EXPECT_EQ(log[0].value, 0x0F);
  EXPECT_EQ(log[1].address, kControlRegister);
  EXPECT_EQ(log[1].value, 0x00);
  EXPECT_EQ(log[2].address, kDataRegister);
  EXPECT_EQ(log[2].value, 0x0A);
  EXPECT_EQ(log[3].kind, K::In);
  EXPECT_EQ(log[3].address, kStatusRegister);
  EXPECT_EQ(log[4].value, 0x0B);
  EXPECT_EQ(log[5].kind, K::In);
  EXPECT_EQ(log[6].value, 0x0B);
  EXPECT_EQ(log[7].value, 0x0F);
  EXPECT_THAT(b.port.DataWrites(), ElementsAre(0x0F, 0x0A, 0x0B, 0x0B, 0x0F));

  // Exactly two waits of at least 10 ms: after 0x0A and after the second 0x0B.
  const auto gaps = Gaps(log);
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    if (i == 2 || i == 6) {
      EXPECT_GE(gaps[i], 10u) << "gap " << i;
    } else {
      EXPECT_EQ(gaps[i], 0u) << "gap " << i;
    }
  }
  for (auto word : image) {
    ASSERT_EQ(word, kBlankWord);
  }
}

TEST(PortLinesTest, PrepareProgrammerFailsWithoutAdapterAndLeavesEverythingAsItWas) {
  struct Case {
    StatusRule rule;
    std::size_t statusReads;  // stuck at 1 fails on the first reading, at 0 on the second
  };
  for (const Case c : {Case{StatusRule::StuckAt1, 1}, Case{StatusRule::StuckAt0, 2}}) {
    Bench b(c.rule);
    ProgramImage image;
    image.fill(0x1234);
    try {
      b.lines.PrepareProgrammer(image);
      ADD_FAILURE() << "no failure";
    } catch (const FailureMessage& failure) {
      EXPECT_STREQ(failure.what(), "Hardware fault.  Check power, connections and port used.");
    }
    EXPECT_THAT(b.port.DataWrites(), ElementsAre(0x0F, 0x0A, 0x0B));
    EXPECT_EQ(b.shadow.value, 0x0Bu);
    std::size_t reads = 0;
    for (const auto& access : b.port.Log()) {
      reads += access.kind == PortAccess::Kind::In;
    }
    EXPECT_EQ(reads, c.statusReads);
    for (auto word : image) {
      ASSERT_EQ(word, 0x1234u);
    }
  }
}

TEST(PortLinesTest, PrepareProgrammerStartsFromIdleAfterAnEarlierFault) {
  Bench b;
  b.shadow.value = 0x0B;
  ProgramImage image{};
  b.lines.PrepareProgrammer(image);
  EXPECT_EQ(b.port.DataWrites().front(), 0x0F);
}

TEST(PortLinesTest, EnterAndLeaveFromIdleAndFromProgrammingMode) {
  struct Case {
    const char* name;
    std::uint32_t before;
    bool enter;
    std::vector<std::uint8_t> writes;
  };
  const std::vector<Case> cases = {
      {"enter from idle", 0x0F, true, {0x0B, 0x03}},
      {"enter while programming", 0x02, true, {0x0B, 0x03}},
      {"leave from programming", 0x02, false, {0x0B, 0x0F}},
      {"leave from idle", 0x0F, false, {0x0F, 0x0F}},
      {"leave after a fault", 0x0B, false, {0x0B, 0x0F}},
  };
  for (const auto& c : cases) {
    Bench b;
    b.shadow.value = c.before;
    if (c.enter) {
      b.lines.EnterProgrammingMode();
    } else {
      b.lines.LeaveProgrammingMode();
    }
    EXPECT_EQ(b.port.DataWrites(), c.writes) << c.name;
    const auto gaps = Gaps(b.port.Log());
    ASSERT_EQ(gaps.size(), 1u) << c.name;
    EXPECT_GE(gaps[0], 10u) << c.name;
    for (auto value : b.port.DataWrites()) {
      EXPECT_EQ(value & 0xF0, 0) << c.name;
    }
  }
}

// Elapsed clock time of one WaitMs, for a clock that starts at `start`.
std::uint32_t WaitedFor(std::uint32_t start, std::int32_t ms) {
  FakeClock clock(start, 1);
  RecordingPort port;
  LineShadow shadow;
  PortLines lines(port, clock, shadow);
  lines.WaitMs(ms);
  return clock.Now() - start;
}

TEST(PortLinesTest, WaitMsLastsAtLeastItsTimeWhateverTheClockReads) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  const std::uint32_t starts[] = {
      0u,           1000u,
      0x7FFF'FFF0u,  // the signed target would turn negative here
      0x8000'0000u, 0xC000'0000u,
      kMax - 11,  // target lands exactly on 0
      kMax - 5,     kMax,
  };
  for (auto start : starts) {
    for (std::int32_t ms : {10, 12}) {
      const auto waited = WaitedFor(start, ms);
      EXPECT_GE(waited, static_cast<std::uint32_t>(ms)) << "start " << start;
      // A busy wait reads the clock a handful of times past its end at most.
      EXPECT_LE(waited, static_cast<std::uint32_t>(ms) + 2) << "start " << start;
    }
  }
}

TEST(PortLinesTest, WaitMsOfZeroOrLessReturnsAtOnce) {
  EXPECT_LE(WaitedFor(5, 0), 1u);
  EXPECT_LE(WaitedFor(5, -3), 1u);
}

}  // namespace
}  // namespace vestra
