// The device operations against the emulated chip: what ends up in the chip,
// and every way out of every pass leaving the lines idle and the window closed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "base/failure_message.h"
#include "base/hex_value.h"
#include "device/device_operations.h"
#include "hexfile/file_source.h"
#include "hexfile/hex_reader.h"
#include "hexfile/text_source.h"
#include "sim/pic_model.h"
#include "sim/simulated_adapter.h"
#include "tests/support/digest_port.h"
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
    return DeviceOperations(lines, person, *chip, image, configWord, cancelFlag);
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
  // Runs ProgramUsedWords; returns its failure text or "", and keeps the erase it chose.
  std::string RunUsedWords() {
    auto ops = Operations();
    try {
      erase = ops.ProgramUsedWords();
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
  const ChipDescription* chip = &DefaultChip();
  std::optional<EraseUsed> erase;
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

// Fast programming: one erase, then only the words the image uses.

// A few used words spread over the chip, among them both ends of the 'F83 (0
// and 511) and words past its end (700, and 1023, which it would take for 511).
ProgramImage SparseImage() {
  ProgramImage image;
  image.fill(kBlankWord);
  for (const std::uint32_t address : {0u, 1u, 2u, 3u, 4u, 100u, 101u, 511u, 700u, 1023u}) {
    image[address] = 0x2800 | address;
  }
  image[1023] = 0x0123;
  return image;
}

std::int32_t UsedWordsWithin(const ProgramImage& image, std::size_t words) {
  return static_cast<std::int32_t>(
      std::count_if(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(words),
                    [](std::uint32_t word) { return word != kBlankWord; }));
}

// A chip that already holds a whole program of other words, IDs and EEPROM bytes.
SimulatedAdapterOptions ChipFullOfOldCode(const ChipDescription& chip, std::uint32_t configWord) {
  SimulatedAdapterOptions options;
  options.chip.model = *PicModelForChipName(chip.commandName);
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    options.chip.program[address] = 0x1000 | address;
  }
  options.chip.idLocations = {0x0001, 0x0002, 0x0003, 0x0004};
  options.chip.configWord = configWord;
  for (std::size_t i = 0; i < options.chip.dataMemory.size(); ++i) {
    options.chip.dataMemory[i] = static_cast<std::uint8_t>(0xA0 + i);
  }
  return options;
}

TEST(DeviceOperationsChipTest, ProgramUsedWordsLeavesExactlyTheImageWhateverTheChipHeld) {
  struct Case {
    const char* chip;
    std::uint32_t oldConfig;
    EraseUsed erase;
  };
  const Case cases[] = {
      {"16f84", 0x3FF9, EraseUsed::ProgramMemory},
      {"16f83", 0x3FF9, EraseUsed::ProgramMemory},
      {"16c84", 0x3FF9, EraseUsed::ProgramMemory},
      {"16f84", 0x000F, EraseUsed::WholeChip},
      // One protection bit of ten is enough on the 'F8x parts.
      {"16f83", 0x3FDF, EraseUsed::WholeChip},
      {"16c84", 0x3FEF, EraseUsed::WholeChip},
      // Bits 13:5 mean nothing to the 'C84: only its bit 4 protects.
      {"16c84", 0x001F, EraseUsed::ProgramMemory},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.chip) + " with " + HexValue(c.oldConfig);
    const ChipDescription& chip = *FindChip(c.chip);
    Bench b(ChipFullOfOldCode(chip, c.oldConfig));
    b.chip = &chip;
    b.image = SparseImage();
    const std::int32_t used = UsedWordsWithin(b.image, chip.programWords);

    EXPECT_EQ(b.RunUsedWords(), "") << name;
    EXPECT_EQ(b.erase, c.erase) << name;
    EXPECT_EQ(b.person.steps, used) << name;
    EXPECT_THAT(b.person.log, ::testing::Contains("range 0 " + std::to_string(used))) << name;
    EmulatedPic16F84& pic = *b.adapter.Chip();
    for (std::uint32_t address = 0; address < chip.programWords; ++address) {
      ASSERT_EQ(pic.ProgramWord(address), b.image[address]) << name << " at " << address;
    }
    EXPECT_EQ(b.Run(&DeviceOperations::VerifyDevice), "") << name;

    const PicOptions old = ChipFullOfOldCode(chip, c.oldConfig).chip;
    const PicMemories now = pic.Memories();
    if (c.erase == EraseUsed::ProgramMemory) {
      EXPECT_EQ(now.dataMemory, old.dataMemory) << name;
      EXPECT_EQ(now.idLocations, old.idLocations) << name;
      EXPECT_EQ(now.configWord, c.oldConfig) << name;
    } else {
      EXPECT_EQ(now.dataMemory, PicOptions::BlankDataMemory()) << name;
      EXPECT_THAT(now.idLocations, ::testing::Each(kBlankWord)) << name;
      EXPECT_EQ(now.configWord, kBlankWord) << name;
    }
    b.ExpectLeftIdle(name);
  }
}

TEST(DeviceOperationsChipTest, ProgramUsedWordsOfAnImageWithNoWordsOnlyErases) {
  Bench b(ChipFullOfOldCode(DefaultChip(), kConfigWord));
  b.image.fill(kBlankWord);
  EXPECT_EQ(b.RunUsedWords(), "");
  EXPECT_THAT(b.person.log, ::testing::Contains("range 0 0"));
  EXPECT_EQ(b.person.takes, 0);
  EXPECT_EQ(b.Run(&DeviceOperations::VerifyDevice), "");
  b.ExpectLeftIdle("no words");
}

TEST(DeviceOperationsChipTest, ProgramUsedWordsFailsAtABadWordAndVerifyCatchesAStuckBlankOne) {
  struct Case {
    const char* name;
    std::optional<StuckCell> stuck;
    std::optional<std::uint32_t> wordAbove14Bits;
    std::string failure;
    int steps;
    std::string verifyFailure;
  };
  const Case cases[] = {
      {"written cell that will not program",
       StuckCell{100, 0x0000},
       {},
       "Verify failed during programming",
       5,
       ""},
      {"image word above 14 bits", {}, 3, "Verify failed during programming", 3, ""},
      // The fast pass never reads a blank word; the verify pass after it does.
      {"cell the erase cannot blank", StuckCell{50, 0x0000}, {}, "", 10, "Verify failed"},
  };
  for (const auto& c : cases) {
    SimulatedAdapterOptions options = ChipFullOfOldCode(DefaultChip(), kConfigWord);
    if (c.stuck) {
      options.chip.stuckCells = {*c.stuck};
    }
    Bench b(options);
    b.image = SparseImage();
    if (c.wordAbove14Bits) {
      b.image[*c.wordAbove14Bits] |= 0xC000;
    }
    EXPECT_EQ(b.RunUsedWords(), c.failure) << c.name;
    EXPECT_EQ(b.person.steps, c.steps) << c.name;
    b.ExpectLeftIdle(c.name);
    if (c.failure.empty()) {
      EXPECT_EQ(b.Run(&DeviceOperations::VerifyDevice), c.verifyFailure) << c.name;
      b.ExpectLeftIdle(c.name);
    }
  }
}

TEST(DeviceOperationsChipTest, ProgramUsedWordsCancelledLeavesTheLinesIdle) {
  for (int take : {0, 6}) {
    Bench b(ChipFullOfOldCode(DefaultChip(), kConfigWord));
    b.image = SparseImage();
    b.person.cancelAtTake = {take};
    EXPECT_EQ(b.RunUsedWords(), "");
    EXPECT_EQ(b.cancelFlag, 1);
    EXPECT_EQ(b.person.steps, take);
    b.ExpectLeftIdle("cancel at " + std::to_string(take));
    // The erase had run: the words before the cancel hold the image, the rest are blank.
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(4), take > 4 ? b.image[4] : kBlankWord);
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(101), kBlankWord);
  }
}

TEST(DeviceOperationsChipTest, ProgramUsedWordsPortAccesses) {
  // Enter 2, read the device ID and the configuration word 344 (load
  // configuration, six increments, read, increment, read), enter again 2, the erase, then 176 per
  // written word and one increment command (20) per skipped word, and leave 2.
  constexpr std::uint64_t kIncrement = 20;
  constexpr std::uint64_t kWrittenWord = 176;
  struct Case {
    std::uint32_t oldConfig;
    std::uint64_t
        erase;  // bulk: load data, 0x09, begin; chip: load configuration, 7 increments, 5 commands
  };
  for (const Case c : {Case{kConfigWord, 108}, Case{0x000F, 308}}) {
    Bench b(ChipFullOfOldCode(DefaultChip(), c.oldConfig));
    b.image = SparseImage();
    testing::DigestPort counting(b.adapter, b.clock);
    PortLines lines(counting, b.clock, b.shadow);
    DeviceOperations ops(lines, b.person, DefaultChip(), b.image, kConfigWord, b.cancelFlag);
    ops.ProgramUsedWords();
    const std::uint64_t used = 10;
    EXPECT_EQ(counting.Accesses(),
              2 + 344 + 2 + c.erase + used * kWrittenWord + (kProgramWords - used) * kIncrement + 2)
        << HexValue(c.oldConfig);
  }
}

}  // namespace
}  // namespace vestra
