// The device operations against the emulated chip: what ends up in the chip,
// and every way out of every pass leaving the lines idle and the window closed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device/device_operations.h"
#include "device/failure_message.h"
#include "hexfile/file_source.h"
#include "hexfile/hex_reader.h"
#include "hexfile/text_source.h"
#include "sim/simulated_adapter.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fixtures.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

using testing::FakeClock;
using testing::FakeClockView;
using testing::ScriptedOperator;

// XT, no timers, not protected, as the 'F84 reads it.
constexpr std::uint32_t kConfigWord = 0x3FF9;

ProgramImage FixtureImage() {
  ProgramImage image;
  image.fill(kBlankWord);
  const std::string path = testing::FixturePath("program_inh8m.hex");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  FileSource bytes(file);
  TextSource text(bytes);
  ReadHexFile(text, image, static_cast<int>(kProgramWords), InputFormat::Inh8m);
  std::fclose(file);
  return image;
}

struct Bench {
  explicit Bench(SimulatedAdapterOptions options = {})
      : adapter(view, std::move(options)), image(FixtureImage()) {}

  DeviceOperations Operations() {
    return DeviceOperations(lines, person, DefaultChip(), image, configWord, cancelFlag);
  }
  // Runs one pass; returns its failure text or "".
  std::string Run(void (DeviceOperations::*pass)()) {
    auto ops = Operations();
    try {
      (ops.*pass)();
    } catch (const FailureMessage& failure) {
      return failure.what();
    }
    return "";
  }
  // Every way out ends here: lines idle, chip out of programming mode, no window.
  void ExpectLeftIdle(const std::string& context) {
    EXPECT_EQ(shadow.value, 0x0Fu) << context;
    EXPECT_EQ(adapter.Chip()->CurrentMode(), EmulatedPic16F84::Mode::Off) << context;
    EXPECT_EQ(person.openWindows, 0) << context;
  }

  FakeClock clock{5000, 1};
  FakeClockView view{clock};
  SimulatedAdapter adapter;
  LineShadow shadow{0x0F};
  PortLines lines{adapter, clock, shadow};
  ScriptedOperator person{&shadow};
  ProgramImage image;
  std::uint32_t configWord = kConfigWord;
  std::int32_t cancelFlag = 0;
};

void ExpectChipHolds(Bench& b, const ProgramImage& image) {
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    ASSERT_EQ(b.adapter.Chip()->ProgramWord(address), image[address]) << address;
  }
}

TEST(DeviceOperationsChipTest, ProgrammingVerifyAndConfigurationLeaveExactlyTheImage) {
  Bench b;
  EXPECT_EQ(b.Run(&DeviceOperations::ProgramDevice), "");
  EXPECT_EQ(b.Run(&DeviceOperations::VerifyDevice), "");
  EXPECT_EQ(b.Run(&DeviceOperations::ProgramConfiguration), "");
  ExpectChipHolds(b, b.image);
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kConfigWord);
  for (std::uint32_t id = 0; id < 4; ++id) {
    EXPECT_EQ(b.adapter.Chip()->IdLocation(id), kBlankWord) << "ID locations are never written";
  }
  b.ExpectLeftIdle("after the three passes");
}

TEST(DeviceOperationsChipTest, VerifyFailsOnOneChangedWord) {
  ProgramImage chip = FixtureImage();
  chip[700] ^= 0x0001;
  Bench b(SimulatedAdapterOptions::ChipHolding(chip, kConfigWord));
  EXPECT_EQ(b.Run(&DeviceOperations::VerifyDevice), "Verify failed");
  EXPECT_EQ(b.person.steps, 700);
  b.ExpectLeftIdle("verify failure");
}

TEST(DeviceOperationsChipTest, EraseBlanksTheChipAlsoWhenCodeProtected) {
  for (std::uint32_t config : {0x3FFFu, 0x000Fu}) {
    Bench b(SimulatedAdapterOptions::ChipHolding(FixtureImage(), config));
    EXPECT_EQ(b.Run(&DeviceOperations::EraseDevice), "") << config;
    ProgramImage blank;
    blank.fill(kBlankWord);
    ExpectChipHolds(b, blank);
    EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kBlankWord);
    EXPECT_FALSE(b.adapter.Chip()->CodeProtected());
    b.ExpectLeftIdle("erase");
  }
}

TEST(DeviceOperationsChipTest, VerifyOfAProtectedChipFails) {
  // A protected chip reads every word as 0: it can never pass for a good one.
  Bench b(SimulatedAdapterOptions::ChipHolding(FixtureImage(), 0x01));
  EXPECT_EQ(b.Run(&DeviceOperations::VerifyDevice), "Verify failed");
}

TEST(DeviceOperationsChipTest, FailuresStopAtTheFirstBadWord) {
  struct Case {
    const char* name;
    SimulatedAdapterOptions options;
    void (DeviceOperations::*pass)();
    std::uint32_t imageWordAbove14Bits;  // address, or 0xFFFF for none
    std::string failure;
    int steps;
  };
  SimulatedAdapterOptions stuckCell;
  stuckCell.chip.stuckCells = {{300, 0x0000}};
  SimulatedAdapterOptions stuckConfig;
  stuckConfig.chip.stuckCells = {{0x2007, 0x3FF0}};
  SimulatedAdapterOptions unplugged;
  unplugged.unplugAfterWords = 400;
  const Case cases[] = {
      {"cell that will not program", stuckCell, &DeviceOperations::ProgramDevice, 0xFFFF,
       "Verify failed during programming", 300},
      {"image word above 14 bits",
       {},
       &DeviceOperations::ProgramDevice,
       17,
       "Verify failed during programming",
       17},
      {"image word above 14 bits, verify",
       {},
       &DeviceOperations::VerifyDevice,
       0,
       "Verify failed",
       0},
      {"configuration word reads back wrong", stuckConfig, &DeviceOperations::ProgramConfiguration,
       0xFFFF, "Fuse programming failure !", 0},
      {"chip unplugged in the middle", unplugged, &DeviceOperations::ProgramDevice, 0xFFFF,
       "Verify failed during programming", 200},
  };
  for (const auto& c : cases) {
    Bench b(c.options);
    if (c.imageWordAbove14Bits != 0xFFFF) {
      b.image[c.imageWordAbove14Bits] = 0xC000 | b.image[c.imageWordAbove14Bits];
    }
    EXPECT_EQ(b.Run(c.pass), c.failure) << c.name;
    EXPECT_EQ(b.person.steps, c.steps) << c.name;
    EXPECT_EQ(b.shadow.value, 0x0Fu) << c.name;
    EXPECT_EQ(b.person.openWindows, 0) << c.name;
    EXPECT_EQ(b.cancelFlag, 0) << c.name;
  }
}

TEST(DeviceOperationsChipTest, ProgrammedWordAbove14BitsHoldsItsLowBitsThenFails) {
  Bench b;
  b.image[0] = 0xFFFF;
  EXPECT_EQ(b.Run(&DeviceOperations::ProgramDevice), "Verify failed during programming");
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), 0x3FFFu);
}

TEST(DeviceOperationsChipTest, CancelledPassesLeaveTheChipOutOfProgrammingMode) {
  for (auto pass : {&DeviceOperations::ProgramDevice, &DeviceOperations::VerifyDevice,
                    &DeviceOperations::EraseDevice}) {
    for (int take : {0, 512}) {
      Bench b(SimulatedAdapterOptions::ChipHolding(FixtureImage(), kConfigWord));
      b.person.cancelAtTake = {take};
      EXPECT_EQ(b.Run(pass), "");
      EXPECT_EQ(b.cancelFlag, 1);
      EXPECT_EQ(b.person.steps, take);
      b.ExpectLeftIdle("cancel at " + std::to_string(take));
    }
  }
}

TEST(DeviceOperationsChipTest, CancelConfirmedMidProgrammingKeepsTheWordsWritten) {
  Bench b;
  b.person.cancelAtTake = {10};
  b.Run(&DeviceOperations::ProgramDevice);
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(9), b.image[9]);
  EXPECT_EQ(b.adapter.Chip()->ProgramWord(10), kBlankWord);
}

}  // namespace
}  // namespace vestra
