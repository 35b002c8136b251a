// The write passes on the FTDI adapter, where a word's read-back goes out in
// the same transfer as the next word's load and cycle: the transfers a word
// costs, and a mismatch, a cancel and a failure found at a cancel ending the
// pass as they do on the parallel port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "adapter/adapter_table.h"
#include "adapter/ftdi_port_connector.h"
#include "base/failure_message.h"
#include "device/chip_table.h"
#include "device/device_operations.h"
#include "device/mismatch_detail.h"
#include "device/port_lines.h"
#include "sim/ftdi_stand_in.h"
#include "sim/simulated_adapter.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

constexpr std::uint32_t kConfig = 0x3FF9;

// `used` words from address 0, each different, none blank.
ProgramImage UsedWords(std::size_t used) {
  ProgramImage image;
  image.fill(kBlankWord);
  for (std::size_t address = 0; address < used; ++address) {
    image[address] = static_cast<std::uint32_t>(0x2800 + address * 5) & 0x37FF;
  }
  return image;
}

// What a write pass ended with, on either link.
struct PassEnd {
  std::string failure;
  std::string detail;
  int steps = 0;
  std::int32_t cancelFlag = 0;
};

PassEnd RunUsedWords(FrameLink& link, testing::ScriptedOperator& person, const char* chip,
                     const ProgramImage& image) {
  PassEnd end;
  DeviceOperations ops(link, person, *FindChip(chip), image, kConfig, end.cancelFlag);
  try {
    ops.ProgramUsedWords();
  } catch (const FailureMessage& failure) {
    end.failure = failure.what();
    end.detail = failure.Detail();
  }
  end.steps = person.steps;
  return end;
}

struct FtdiBench {
  explicit FtdiBench(PicOptions chip) : device(view, kClassicPins, Options(std::move(chip))) {}

  static FtdiStandInOptions Options(PicOptions chip) {
    FtdiStandInOptions options;
    options.chip = std::move(chip);
    return options;
  }
  PassEnd Run(const char* chip, const ProgramImage& image) {
    const auto link = connector.ConnectLink(clock, shadow);
    const std::uint64_t before = device.Transfers();
    PassEnd end = RunUsedWords(*link, person, chip, image);
    transfers = device.Transfers() - before;
    return end;
  }

  testing::FakeClock clock{0, 1};
  testing::FakeClockView view{clock};
  FtdiStandIn device;
  ProcessEndGuard guard;
  FtdiPortConnector connector{LendingMaker(device), "", kClassicPins, guard};
  LineShadow shadow;
  testing::ScriptedOperator person;
  std::uint64_t transfers = 0;
};

// The same pass through the parallel port on the simulated adapter.
PassEnd RunOnParallelPort(PicOptions chip, const char* name, const ProgramImage& image,
                          const std::set<int>& cancelAtTake) {
  testing::FakeClock clock{5000, 1};
  testing::FakeClockView view{clock};
  SimulatedAdapterOptions options;
  options.chip = std::move(chip);
  SimulatedAdapter adapter(view, options);
  LineShadow shadow{0x0F};
  PortLines lines(adapter, clock, shadow);
  testing::ScriptedOperator person{&shadow};
  person.cancelAtTake = cancelAtTake;
  return RunUsedWords(lines, person, name, image);
}

PicOptions ChipOf(PicModel model) {
  PicOptions chip;
  chip.model = model;
  return chip;
}

TEST(FtdiWritePassTest, AWrittenWordCostsOneTransferAndALatchGroupOne) {
  struct Case {
    const char* chip;
    PicModel model;
    // Words written per transfer once the pass is under way: one cycle each.
    std::size_t wordsPerTransfer;
  };
  const Case cases[] = {
      {"16F84A", PicModel::Pic16F84A, 1},
      {"16F628A", PicModel::Pic16F628A, 1},
      {"16F88", PicModel::Pic16F88, 4},
      {"16F877A", PicModel::Pic16F877A, 8},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.chip);
    const auto transfersFor = [&](std::size_t used) {
      FtdiBench b(ChipOf(row.model));
      const ProgramImage image = UsedWords(used);
      EXPECT_EQ(b.Run(row.chip, image).failure, "");
      for (std::size_t address = 0; address < used; ++address) {
        EXPECT_EQ(b.device.Chip()->ProgramWord(static_cast<std::uint32_t>(address)),
                  image[address]);
      }
      EXPECT_EQ(b.person.steps, static_cast<int>(used));
      EXPECT_EQ(b.device.BoardStates().back(), kIdleLevels);
      return b.transfers;
    };
    EXPECT_EQ(transfersFor(64) - transfersFor(32), 32 / row.wordsPerTransfer);
  }
}

TEST(FtdiWritePassTest, APassEndsAtTheSameWordWithTheSameWordsAsOnTheParallelPort) {
  struct Case {
    const char* name;
    std::optional<StuckCell> stuck;
    std::set<int> cancelAtTake;
  };
  const Case cases[] = {
      // Found while the next word's cycle runs: that word is written too.
      {"a cell that will not program", StuckCell{30, 0x0000}, {}},
      {"the last word will not program", StuckCell{39, 0x0000}, {}},
      {"cancel", {}, {12}},
      // The read-back still owed at the cancel is judged before the question.
      {"cancel just after a bad word", StuckCell{11, 0x0000}, {12}},
  };
  const ProgramImage image = UsedWords(40);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PicOptions chip = ChipOf(PicModel::Pic16F84A);
    if (row.stuck) {
      chip.stuckCells = {*row.stuck};
    }
    FtdiBench b(chip);
    b.person.cancelAtTake = row.cancelAtTake;
    const PassEnd usb = b.Run("16F84A", image);
    const PassEnd parallel = RunOnParallelPort(chip, "16F84A", image, row.cancelAtTake);
    EXPECT_EQ(usb.failure, parallel.failure);
    EXPECT_EQ(usb.detail, parallel.detail);
    EXPECT_EQ(usb.steps, parallel.steps);
    EXPECT_EQ(usb.cancelFlag, parallel.cancelFlag);
    EXPECT_EQ(b.device.BoardStates().back(), kIdleLevels);
    EXPECT_EQ(b.device.Chip()->CurrentMode(), EmulatedPic::Mode::Off);
    EXPECT_EQ(b.person.openWindows, 0);
    if (row.stuck) {
      EXPECT_EQ(usb.failure, kProgrammingVerifyFailed);
      EXPECT_THAT(usb.detail, ::testing::HasSubstr(MismatchDetail(row.stuck->address,
                                                                  image[row.stuck->address], 0)));
      // Unless a cancel stopped the pass first, the word after the bad one
      // went out with its read-back and was written: the file's own word, and
      // nothing past it.
      const std::uint32_t next = row.stuck->address + 1;
      EXPECT_EQ(b.device.Chip()->ProgramWord(next),
                row.cancelAtTake.empty() && next < 40 ? image[next] : kBlankWord);
      EXPECT_EQ(b.device.Chip()->ProgramWord(next + 1), kBlankWord);
    } else {
      EXPECT_EQ(usb.cancelFlag, 1);
      EXPECT_EQ(usb.steps, 12);
    }
  }
}

}  // namespace
}  // namespace vestra
