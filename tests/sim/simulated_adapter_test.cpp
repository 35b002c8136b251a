// The simulated adapter as the programmer meets it: driven by PortLines and
// SerialProtocol on a fake clock, with the chip's memory examined afterwards.
#include "sim/simulated_adapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/failure_message.h"
#include "device/port_lines.h"
#include "device/serial_protocol.h"
#include "tests/support/fake_clock.h"

namespace vestra {
namespace {

using testing::FakeClock;
using testing::FakeClockView;
using ::testing::HasSubstr;

constexpr std::int32_t kProgramWaitMs = 12;

struct Bench {
  explicit Bench(SimulatedAdapterOptions options = {}) : adapter(view, std::move(options)) {}
  FakeClock clock{1000, 1};
  FakeClockView view{clock};
  SimulatedAdapter adapter;
  LineShadow shadow;
  PortLines lines{adapter, clock, shadow};
  SerialProtocol serial{lines};
};

// A test image: every word different, all 14 bits exercised.
ProgramImage PatternImage() {
  ProgramImage image;
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    image[address] = (address * 0x2F1Bu + 0x0155u) & 0x3FFFu;
  }
  return image;
}

// Programs every word and then the configuration word with read-back, the way
// the programmer's operations string the frames together. Returns the addresses
// whose read-back differed (0x2007 for the configuration word).
std::vector<std::uint32_t> ProgramChip(Bench& b, const ProgramImage& image, std::uint32_t config,
                                       std::int32_t waitMs = kProgramWaitMs) {
  std::vector<std::uint32_t> mismatches;
  b.lines.EnterProgrammingMode();
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    b.serial.SendCommand(Command::LoadData);
    b.serial.WriteDataWord(image[address]);
    b.serial.SendCommand(Command::BeginProgramming);
    b.lines.WaitMs(waitMs);
    b.serial.SendCommand(Command::ReadData);
    if (b.serial.ReadDataWord() != image[address]) {
      mismatches.push_back(address);
    }
    b.serial.SendCommand(Command::IncrementAddress);
  }
  b.lines.EnterProgrammingMode();  // back to address 0 for the configuration
  b.serial.SendCommand(Command::LoadConfiguration);
  b.serial.WriteDataWord(config);
  for (int i = 0; i < 7; ++i) {
    b.serial.SendCommand(Command::IncrementAddress);
  }
  b.serial.SendCommand(Command::LoadData);
  b.serial.WriteDataWord(config);
  b.serial.SendCommand(Command::BeginProgramming);
  b.lines.WaitMs(waitMs);
  b.serial.SendCommand(Command::ReadData);
  if (b.serial.ReadDataWord() != config) {
    mismatches.push_back(0x2007);
  }
  b.lines.LeaveProgrammingMode();
  return mismatches;
}

std::vector<std::uint32_t> VerifyChip(Bench& b, const ProgramImage& image) {
  std::vector<std::uint32_t> mismatches;
  b.lines.EnterProgrammingMode();
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    b.serial.SendCommand(Command::ReadData);
    if (b.serial.ReadDataWord() != image[address]) {
      mismatches.push_back(address);
    }
    b.serial.SendCommand(Command::IncrementAddress);
  }
  b.lines.LeaveProgrammingMode();
  return mismatches;
}

TEST(SimulatedAdapterTest, OneWordThroughPortLinesAndFrames) {
  Bench b;
  b.lines.EnterProgrammingMode();
  b.serial.SendCommand(Command::LoadData);
  b.serial.WriteDataWord(0x1A5C);
  b.serial.SendCommand(Command::BeginProgramming);
  b.lines.WaitMs(kProgramWaitMs);
  b.serial.SendCommand(Command::ReadData);
  EXPECT_EQ(b.serial.ReadDataWord(), 0x1A5Cu);
  b.lines.LeaveProgrammingMode();

  EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), 0x1A5Cu);
  EXPECT_EQ(b.adapter.Chip()->CurrentMode(), EmulatedPic::Mode::Off);
  EXPECT_EQ(b.adapter.DataRegister(), kLinesIdle);
}

TEST(SimulatedAdapterTest, PrepareProgrammerFindsTheAdapterWithOrWithoutAChip) {
  struct Case {
    const char* what;
    SimulatedAdapterOptions options;
    bool passes;
  };
  const Case cases[] = {
      {"blank chip", SimulatedAdapterOptions::BlankChip(), true},
      {"no chip", SimulatedAdapterOptions::NoChip(), true},
      {"no adapter, status bit 6 at 0", SimulatedAdapterOptions::NoAdapter(false), false},
      {"no adapter, status bit 6 at 1", SimulatedAdapterOptions::NoAdapter(true), false},
  };
  for (const Case& c : cases) {
    Bench b(c.options);
    ProgramImage image{};
    if (c.passes) {
      EXPECT_NO_THROW(b.lines.PrepareProgrammer(image)) << c.what;
      EXPECT_EQ(image[0], kBlankWord) << c.what;
      EXPECT_EQ(b.adapter.ControlRegister(), 0x00) << c.what;
    } else {
      try {
        b.lines.PrepareProgrammer(image);
        ADD_FAILURE() << c.what << ": the check passed";
      } catch (const FailureMessage& failure) {
        EXPECT_EQ(failure.Text(), kHardwareFaultMessage) << c.what;
      }
    }
  }
}

TEST(SimulatedAdapterTest, NoChipReadsEveryWordAsBlank) {
  Bench b(SimulatedAdapterOptions::NoChip());
  b.lines.EnterProgrammingMode();
  b.serial.SendCommand(Command::ReadData);
  EXPECT_EQ(b.serial.ReadDataWord(), kBlankWord);
  EXPECT_EQ(b.adapter.Chip(), nullptr);
}

TEST(SimulatedAdapterTest, ProgramsAllWordsAndConfigWordWithTheTwelveMillisecondWait) {
  Bench b;
  ProgramImage unused{};
  b.lines.PrepareProgrammer(unused);
  const ProgramImage image = PatternImage();

  EXPECT_THAT(ProgramChip(b, image, 0x3FF1), ::testing::IsEmpty());
  EXPECT_THAT(VerifyChip(b, image), ::testing::IsEmpty());

  EmulatedPic& chip = *b.adapter.Chip();
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    ASSERT_EQ(chip.ProgramWord(address), image[address]) << address;
  }
  EXPECT_EQ(chip.ConfigWord(), 0x3FF1u);
  EXPECT_EQ(chip.IdLocation(0), kBlankWord) << "the configuration load alone programs nothing";
}

TEST(SimulatedAdapterTest, WithoutTheWaitEveryReadBackDiffers) {
  Bench b;
  const ProgramImage image = PatternImage();
  const std::vector<std::uint32_t> mismatches = ProgramChip(b, image, 0x001F, /*waitMs=*/0);
  EXPECT_EQ(mismatches.size(), kProgramWords + 1);
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(7), kBlankWord);
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kBlankWord);
}

TEST(SimulatedAdapterTest, ACellThatWillNotProgramShowsAtItsAddressOnly) {
  SimulatedAdapterOptions options;
  options.chip.stuckCells = {{0x0123, 0x0000}};
  Bench b(options);
  const ProgramImage image = PatternImage();
  EXPECT_THAT(ProgramChip(b, image, 0x0011), ::testing::ElementsAre(0x0123u));
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(0x0123), 0x0000u);
}

TEST(SimulatedAdapterTest, UnpluggedMidJobTheRestFailsAndTheChipKeepsWhatItGot) {
  for (const bool statusHigh : {false, true}) {
    SimulatedAdapterOptions options;
    options.unplugAfterWords = 200;  // 100 words programmed and read back
    options.floatingStatusHigh = statusHigh;
    Bench b(options);
    const ProgramImage image = PatternImage();
    const std::vector<std::uint32_t> mismatches = ProgramChip(b, image, 0x0011);
    ASSERT_FALSE(mismatches.empty());
    EXPECT_EQ(mismatches.front(), 100u) << statusHigh;
    EXPECT_FALSE(b.adapter.Connected());
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(99), image[99]);
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(100), kBlankWord);
    EXPECT_EQ(b.adapter.Chip()->CurrentMode(), EmulatedPic::Mode::Off);

    ProgramImage unused{};
    EXPECT_THROW(b.lines.PrepareProgrammer(unused), FailureMessage) << statusHigh;
  }
}

TEST(SimulatedAdapterTest, ProtectedChipFailsReadBackUntilErased) {
  const ProgramImage image = PatternImage();
  Bench b(SimulatedAdapterOptions::ChipHolding(image, 0x0001));
  EXPECT_EQ(VerifyChip(b, image).size(), kProgramWords) << "protected: every word reads 0";

  b.lines.EnterProgrammingMode();
  b.serial.SendCommand(Command::LoadConfiguration);
  b.serial.WriteDataWord(0x00FF);
  for (int i = 0; i < 7; ++i) {
    b.serial.SendCommand(Command::IncrementAddress);
  }
  b.serial.SendCommand(Command::EraseSetup1);
  b.serial.SendCommand(Command::EraseSetup2);
  b.serial.SendCommand(Command::BeginProgramming);
  b.lines.WaitMs(kProgramWaitMs);
  b.serial.SendCommand(Command::EraseSetup1);
  b.serial.SendCommand(Command::EraseSetup2);
  b.lines.LeaveProgrammingMode();

  ProgramImage blank;
  blank.fill(kBlankWord);
  EXPECT_THAT(VerifyChip(b, blank), ::testing::IsEmpty());
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kBlankWord);
}

TEST(SimulatedAdapterTest, TraceGivesOneLinePerAccessWithTheChipsView) {
  Bench b;
  std::ostringstream trace;
  b.adapter.SetTrace(&trace);
  b.lines.EnterProgrammingMode();
  b.serial.SendCommand(Command::IncrementAddress);
  b.serial.SendCommand(Command::ReadData);
  b.serial.ReadDataWord();
  b.adapter.PortOut(kControlRegister, 0x00);

  std::vector<std::string> lines;
  std::istringstream in(trace.str());
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  // Enter: 2 writes; two commands: 20 writes each; a word read: 16 x 3 accesses.
  ASSERT_EQ(lines.size(), 2u + 20u + 20u + 48u + 1u) << trace.str();
  EXPECT_EQ(lines[0], "t=1000 OUT 0x378=0x0B  VDD on  VPP off  RB6=0 RB7=0  mode=run  power on");
  EXPECT_EQ(lines[1],
            "t=1011 OUT 0x378=0x03  VDD on  VPP on   RB6=0 RB7=0  mode=program addr=0x0000  "
            "entered program/verify mode");
  EXPECT_THAT(lines[19], HasSubstr("addr=0x0001  cmd 0x06 increment address"));
  EXPECT_THAT(lines[39], HasSubstr("cmd 0x04 read data; word 0x3FFF"));
  EXPECT_THAT(lines[42],
              HasSubstr("RB7=0 (chip drives)  mode=program addr=0x0001  sends start bit=0"));
  EXPECT_THAT(lines[44], HasSubstr("IN  0x379=0x7F  "));
  EXPECT_THAT(lines[88], HasSubstr("read frame done"));
  EXPECT_EQ(lines.back(), "t=1011 OUT 0x37A=0x00  control register (not wired)");
}

}  // namespace
}  // namespace vestra
