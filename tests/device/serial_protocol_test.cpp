#include "device/serial_protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/recording_port.h"

namespace vestra {
namespace {

using testing::FakeClock;
using testing::PortAccess;
using testing::RecordingPort;
using testing::StatusRule;

// Lines in programming mode (0x03), as right after EnterProgrammingMode.
struct Bench {
  explicit Bench(StatusRule rule = StatusRule::LoopbackD0) : port(rule, &clock) {
    shadow.value = 0x03;
  }
  FakeClock clock;
  RecordingPort port;
  LineShadow shadow;
  PortLines lines{port, clock, shadow};
  SerialProtocol serial{lines};
};

using Writes = std::vector<std::uint8_t>;
const Writes kOne = {0x00, 0x02, 0x03};
const Writes kZero = {0x01, 0x03, 0x03};

Writes Concat(std::initializer_list<Writes> parts) {
  Writes all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(SerialProtocolTest, IncrementAddressCommandWriteForWrite) {
  Bench b;
  b.serial.SendCommand(Command::IncrementAddress);
  const Writes expected = Concat({{0x03}, kZero, kOne, kOne, kZero, kZero, kZero, {0x02}});
  EXPECT_EQ(b.port.DataWrites(), expected);
  EXPECT_EQ(expected.size(), 20u);
  EXPECT_EQ(b.port.Log().size(), 20u) << "a command reads nothing";
}

TEST(SerialProtocolTest, CommandZeroStillClocksSixBits) {
  Bench b;
  b.serial.SendCommand(Command::LoadConfiguration);
  EXPECT_EQ(b.port.DataWrites(),
            Concat({{0x03}, kZero, kZero, kZero, kZero, kZero, kZero, {0x02}}));
}

TEST(SerialProtocolTest, WriteBitTakesAnyNonZeroValueAsOne) {
  Bench b;
  b.serial.WriteBit(0x20);
  b.serial.WriteBit(0);
  EXPECT_EQ(b.port.DataWrites(), Concat({kOne, kZero}));
}

TEST(SerialProtocolTest, WriteFrameSendsStartFourteenBitsAndStopOnly) {
  Bench b;
  b.serial.WriteDataWord(0xFFFF);
  Writes expected = kZero;
  for (int i = 0; i < 14; ++i) {
    expected = Concat({expected, kOne});
  }
  expected = Concat({expected, kZero});
  EXPECT_EQ(b.port.DataWrites(), expected);
  EXPECT_EQ(b.shadow.value, 0x03u);
}

TEST(SerialProtocolTest, WriteFrameSendsLeastSignificantBitFirst) {
  Bench b;
  b.serial.WriteDataWord(0x2001);  // bits 0 and 13
  Writes expected = Concat({kZero, kOne});
  for (int i = 1; i < 13; ++i) {
    expected = Concat({expected, kZero});
  }
  expected = Concat({expected, kOne, kZero});
  EXPECT_EQ(b.port.DataWrites(), expected);
}

TEST(SerialProtocolTest, ReadFrameThroughLoopbackAndStuckLines) {
  struct Case {
    StatusRule rule;
    std::uint32_t word;
  };
  for (const Case c : {Case{StatusRule::LoopbackD0, 0x3FFF}, Case{StatusRule::StuckAt1, 0},
                       Case{StatusRule::StuckAt0, 0x3FFF}}) {
    Bench b(c.rule);
    EXPECT_EQ(b.serial.ReadDataWord(), c.word);
    std::size_t writes = 0, reads = 0;
    for (const auto& access : b.port.Log()) {
      (access.kind == PortAccess::Kind::Out ? writes : reads)++;
    }
    EXPECT_EQ(writes, 32u);
    EXPECT_EQ(reads, 16u);
    EXPECT_EQ(b.shadow.value, 0x02u);
  }
}

TEST(SerialProtocolTest, ReadBitSamplesAfterTheRisingClockEdgeAndDropsFrameBits) {
  // Status answered per read: bit 6 clear reads as 1. Start and stop bits are
  // read as 1 here and must not reach the word.
  Bench b(StatusRule::Scripted);
  std::vector<std::uint8_t> answers(16, 0x40);
  answers[0] = 0x00;   // start bit
  answers[1] = 0x00;   // word bit 0
  answers[14] = 0x00;  // word bit 13
  answers[15] = 0x00;  // stop bit
  b.port.Script(answers);
  EXPECT_EQ(b.serial.ReadDataWord(), 0x2001u);

  // Each bit: release data and clock low, clock high, then the read.
  const auto& log = b.port.Log();
  EXPECT_EQ(log[0].value, 0x00);
  EXPECT_EQ(log[1].value, 0x02);
  EXPECT_EQ(log[2].kind, PortAccess::Kind::In);
  EXPECT_EQ(log[2].address, kStatusRegister);
}

}  // namespace
}  // namespace vestra
