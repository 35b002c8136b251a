// The FTDI adapter against a stand-in FT232R at the level of the libftdi
// calls, with the emulated chip on the board behind it: whole jobs for every
// pin map, the idle state from the first byte to the last, and the failures
// that tell the person what to do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adapter/adapter_table.h"
#include "adapter/adapters_file.h"
#include "adapter/ftdi_frame_link.h"
#include "adapter/libftdi_device.h"
#include "base/failure_message.h"
#include "job/chip_choice.h"
#include "tests/adapter/ftdi_job_bench.h"
#include "tests/support/fixtures.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using testing::FtdiJobBench;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr PinMap kDirectPins{{0, false}, {1, false}, {2, false}, {3, false}, {6, false}};
// A board of someone's own, as adapters.ini describes it: other pins, and the
// data line read back as it is.
const PinMap kOwnPins = ParseAdapters(
                            "[bench-board]\ninterface = ftdi\ndata-out = ~4\nclock = ~7\n"
                            "supply = ~0\nvpp = ~5\ndata-in = 2\n",
                            "adapters.ini")
                            .at(0)
                            .pins;

std::string Fixture(const char* name) {
  return testing::FixturePath(name);
}

struct MapCase {
  const char* name;
  PinMap pins;
  // A board without inverting drivers has pull-downs, so that the pins show
  // it the idle state before they are outputs.
  bool undrivenHigh;
};

TEST(FtdiAdapterTest, EveryPinMapProgramsVerifiesAndErasesThroughWholeJobs) {
  const MapCase cases[] = {
      {"ft232r", kClassicPins, true},
      {"ft232r-direct", kDirectPins, false},
      {"own", kOwnPins, true},
  };
  for (const MapCase& row : cases) {
    SCOPED_TRACE(row.name);
    FtdiStandInOptions options;
    options.undrivenHigh = row.undrivenHigh;
    FtdiJobBench b(row.pins, row.pins, options);
    for (const bool fast : {true, false}) {
      b.controls.options.onlyUsedWords = fast;
      ASSERT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), IsEmpty());
      EmulatedPic& chip = *b.device.Chip();
      for (std::uint32_t address = 0; address < kProgramWords; ++address) {
        ASSERT_EQ(chip.ProgramWord(address), b.state.programImage[address]) << address;
      }
      EXPECT_EQ(chip.ConfigWord(), 0x3FF9u);
    }
    EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m.hex")), IsEmpty());
    EXPECT_THAT(b.RunJob(kErase, Fixture("program_inh8m.hex")), IsEmpty());
    EXPECT_EQ(b.device.Chip()->ProgramWord(0), kBlankWord);
    EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m.hex")), ElementsAre("Verify failed"));
    EXPECT_EQ(b.device.BoardStates().front(), kIdleLevels);
    EXPECT_EQ(b.device.BoardStates().back(), kIdleLevels);
    EXPECT_FALSE(b.device.IsOpen());
  }
}

TEST(FtdiAdapterTest, EachFamilyIsEnteredItsOwnWayAndProgrammed) {
  struct FamilyCase {
    const char* name;
    PicModel model;
    std::uint32_t config;
  };
  // A 62xA on its internal oscillator with MCLR as I/O takes only the
  // programming voltage first; the 87/88 want it right after the supply.
  const FamilyCase cases[] = {
      {"16F628A, internal oscillator, MCLR as I/O", PicModel::Pic16F628A, 0x3FDC},
      {"16F88", PicModel::Pic16F88, kBlankWord},
  };
  for (const FamilyCase& row : cases) {
    SCOPED_TRACE(row.name);
    FtdiStandInOptions options;
    options.chip.model = row.model;
    options.chip.configWord = row.config;
    FtdiJobBench b(kClassicPins, kClassicPins, options);
    b.controls.options.chipChoice = ChipChoice::Detected;
    ASSERT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), IsEmpty());
    EmulatedPic& chip = *b.device.Chip();
    for (std::uint32_t address = 0; address < 16; ++address) {
      ASSERT_EQ(chip.ProgramWord(address), b.state.programImage[address]) << address;
    }
    EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m.hex")), IsEmpty());
    EXPECT_EQ(b.device.BoardStates().back(), kIdleLevels);
  }
}

TEST(FtdiAdapterTest, BringingTheLinkUpAndDownShowsTheBoardOnlyTheIdleState) {
  for (const MapCase& row :
       {MapCase{"ft232r", kClassicPins, true}, MapCase{"ft232r-direct", kDirectPins, false}}) {
    SCOPED_TRACE(row.name);
    FtdiJobBench b(row.pins, row.pins, [&] {
      FtdiStandInOptions options;
      options.undrivenHigh = row.undrivenHigh;
      return options;
    }());
    {
      LineShadow unused;
      const auto link = b.connector.ConnectLink(b.clock, unused);
      EXPECT_TRUE(b.device.IsOpen());
    }
    EXPECT_THAT(b.device.BoardStates(), ElementsAre(kIdleLevels));
    EXPECT_FALSE(b.device.IsOpen());
  }
}

TEST(FtdiAdapterTest, SetIdleNowSwitchesTheProgrammingVoltageOffBeforeTheSupply) {
  FtdiJobBench b(kClassicPins, kClassicPins);
  LineShadow unused;
  const auto link = b.connector.ConnectLink(b.clock, unused);
  auto& ftdi = static_cast<FtdiFrameLink&>(*link);
  ftdi.EnterProgrammingMode();
  ftdi.SendCommand(Command::IncrementAddress);
  ftdi.WaitMs(1);
  // Queued and never sent: "now" does not wait for the frames.
  ftdi.SendCommand(Command::IncrementAddress);
  ftdi.SetIdleNow();
  const std::vector<LineLevels>& states = b.device.BoardStates();
  ASSERT_GE(states.size(), 3u);
  EXPECT_TRUE(states[states.size() - 3].vppOn);
  EXPECT_FALSE(states[states.size() - 2].vppOn);
  EXPECT_TRUE(states[states.size() - 2].supplyOn);
  EXPECT_EQ(states.back(), kIdleLevels);
  EXPECT_EQ(b.device.Chip()->CurrentMode(), EmulatedPic::Mode::Off);
}

struct FailureCase {
  const char* name;
  FtdiStandInOptions options;
  std::string serial;
  PinMap adapter;
  const char* failure;  // "" for none
  const char* detail;
};

TEST(FtdiAdapterTest, FailuresSayWhatToDoAndLeaveAConnectedBoardIdle) {
  const FtdiDeviceInfo second{"VS000002", "FT232R USB UART", 0};
  const auto with = [](auto change) {
    FtdiStandInOptions options;
    change(options);
    return options;
  };
  const FailureCase cases[] = {
      {"nothing plugged in", with([](auto& o) { o.devices.clear(); }), "", kClassicPins,
       kNoFtdiDevice, "adapters"},
      {"two and no serial", with([&](auto& o) { o.devices.push_back(second); }), "", kClassicPins,
       kSeveralFtdiDevices, "ftdi:VS000002"},
      {"two and a serial", with([&](auto& o) { o.devices.push_back(second); }), "VS000001",
       kClassicPins, "", ""},
      {"a serial not there", {}, "NOPE", kClassicPins, kNoFtdiDevice, "ftdi:VS000001"},
      {"no permission", with([](auto& o) { o.openResult = kFtdiOpenFailed; }), "", kClassicPins,
       kFtdiAccessDenied, kFtdiUdevRule},
      {"strings unreadable", with([](auto& o) { o.devices[0].stringsError = kFtdiOpenFailed; }), "",
       kClassicPins, kFtdiAccessDenied, kFtdiUdevRule},
      {"serial driver holds it", with([](auto& o) { o.openResult = kFtdiClaimFailed; }), "",
       kClassicPins, kFtdiAccessDenied, "serial driver"},
      {"no board on the pins", with([](auto& o) { o.boardFitted = false; }), "", kClassicPins,
       kHardwareFaultMessage, "DBUS6"},
      // Before any frame: the chip is as it was, so no call to erase it.
      {"unplugged while it is set up", with([](auto& o) { o.unplugAfterBytes = 0; }), "",
       kClassicPins, kUsbAdapterNotSetUp, "plug it in again and retry"},
  };
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(row.name);
    FtdiJobBench b(kClassicPins, row.adapter, row.options, row.serial);
    const std::vector<std::string> failures = b.RunJob(kProgramming, Fixture("program_inh8m.hex"));
    if (row.failure[0] == '\0') {
      EXPECT_THAT(failures, IsEmpty());
      continue;
    }
    EXPECT_THAT(failures, ElementsAre(row.failure));
    ASSERT_EQ(b.person.failureDetails.size(), 1u);
    EXPECT_THAT(b.person.failureDetails[0], HasSubstr(row.detail));
    EXPECT_EQ(b.device.BoardStates().back(), kIdleLevels);
    EXPECT_FALSE(b.device.IsOpen());
  }
}

TEST(FtdiAdapterTest, UnpluggingInTheMiddleOfAJobFailsItWithTheChipsStateUnknown) {
  FtdiStandInOptions options;
  options.unplugAfterBytes = 30000;
  FtdiJobBench b(kClassicPins, kClassicPins, options);
  EXPECT_THAT(b.RunJob(kProgramming, Fixture("program_inh8m.hex")), ElementsAre(kUsbAdapterLost));
  EXPECT_EQ(b.outcome, JobOutcome::Failed);
  EXPECT_THAT(b.person.failureDetails[0], HasSubstr("state is unknown"));
  EXPECT_THAT(b.person.failureDetails[0], HasSubstr("ERASE or PROGRAMMING"));
  EXPECT_EQ(b.device.Chip()->CurrentMode(), EmulatedPic::Mode::Off);
  // Gone from the bus as well.
  EXPECT_THAT(b.RunJob(kVerify, Fixture("program_inh8m.hex")), ElementsAre(kNoFtdiDevice));
}

TEST(FtdiAdapterTest, TheRealLibraryFindsNoDeviceOnAMachineWithoutOne) {
  ProcessEndGuard guard;
  FtdiPortConnector connector(MakeLibFtdiDevice, "", kClassicPins, guard);
  testing::FakeClock clock;
  LineShadow unused;
  try {
    connector.ConnectLink(clock, unused);
    FAIL() << "a device was found";
  } catch (const FailureMessage& failure) {
    EXPECT_EQ(failure.Text(), kNoFtdiDevice);
  }
}

}  // namespace
}  // namespace vestra
