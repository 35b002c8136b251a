// The emulated chips catch a driver that speaks another family's algorithm:
// here the 'F84 family's, both as our device operations run it and written out
// by hand, against the later parts in the same socket.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/failure_message.h"
#include "device/chip_table.h"
#include "device/device_operations.h"
#include "device/port_lines.h"
#include "sim/simulated_adapter.h"
#include "tests/sim/pic_line_host.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_operator.h"

namespace vestra {
namespace {

using testing::ChipOf;
using testing::FakeClock;
using testing::FakeClockView;
using testing::PicLineHost;
using testing::ScriptedOperator;

constexpr std::uint32_t kOldWord = 0x1555;
constexpr std::uint32_t kNewWord = 0x2AAA;

// A chip that has been programmed before, unprotected, with a configuration
// word every family enters with either way.
SimulatedAdapterOptions UsedChip(PicModel model) {
  SimulatedAdapterOptions options = ChipOf(model);
  options.chip.program.fill(kOldWord);
  return options;
}

struct Bench {
  explicit Bench(PicModel model) : adapter(view, UsedChip(model)) { image.fill(kNewWord); }

  // Runs one pass of the 'F84 driver; returns its failure text or "".
  std::string Run(void (DeviceOperations::*pass)()) {
    DeviceOperations operations(lines, person, DefaultChip(), image, 0x3FFF, cancelFlag);
    try {
      (operations.*pass)();
    } catch (const FailureMessage& failure) {
      return failure.what();
    }
    return "";
  }

  FakeClock clock{5000, 1};
  FakeClockView view{clock};
  SimulatedAdapter adapter;
  LineShadow shadow{0x0F};
  PortLines lines{adapter, clock, shadow};
  ScriptedOperator person{&shadow};
  ProgramImage image;
  std::int32_t cancelFlag = 0;
};

TEST(WrongFamilyTest, The84DriverGetsAWrongResultOnEveryLaterPart) {
  // The 'F84's passes over old code: writing every word with its
  // erase/program cycle, and its chip erase (01, 07, 08 at 0x2007) with the
  // blank check. On the 62xA 0x08 only programs (bits can only clear) and 01/07
  // mean nothing; the 87/88 do not even enter with VPP 10 ms after VDD, and a
  // chip that did not enter leaves RB7 to its pull-up, which reads as blank.
  struct Case {
    PicModel model;
    void (DeviceOperations::*pass)();
    const char* passName;
    bool reportsFailure;
  };
  constexpr auto kProgram = &DeviceOperations::ProgramDevice;
  constexpr auto kErase = &DeviceOperations::EraseDevice;
  const Case cases[] = {
      {PicModel::Pic16F84A, kProgram, "program", false},
      {PicModel::Pic16F84A, kErase, "erase", false},
      {PicModel::Pic16F627A, kProgram, "program", true},
      {PicModel::Pic16F627A, kErase, "erase", true},
      {PicModel::Pic16F628A, kProgram, "program", true},
      {PicModel::Pic16F648A, kErase, "erase", true},
      {PicModel::Pic16F87, kProgram, "program", true},
      {PicModel::Pic16F87, kErase, "erase", false},
      {PicModel::Pic16F88, kProgram, "program", true},
      {PicModel::Pic16F88, kErase, "erase", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FactsOf(c.model).name) + " " + c.passName);
    Bench b(c.model);
    const std::string failure = b.Run(c.pass);
    EXPECT_EQ(!failure.empty(), c.reportsFailure) << failure;
    const std::uint32_t meant = c.pass == kProgram ? kNewWord : kBlankWord;
    const bool driverFits = FactsOf(c.model).family == PicFamily::Pic16F84;
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(0) == meant, driverFits);
  }
}

TEST(WrongFamilyTest, The84WordCycleWithAnEntryThatFitsStillWritesWrong) {
  struct Case {
    PicModel model;
    std::uint32_t reads;  // after load, begin (0x08), 10 ms, read
  };
  const Case cases[] = {
      {PicModel::Pic16F84A, kNewWord},
      // Programming only: the old bits stay cleared.
      {PicModel::Pic16F628A, kOldWord & kNewWord},
      // 0x08 erases the row and waits for 0x17; nothing is programmed.
      {PicModel::Pic16F88, kBlankWord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FactsOf(c.model).name);
    PicLineHost host(UsedChip(c.model));
    host.EnterVddFirst();
    host.Load(0x02, kNewWord);
    host.Command(0x08);
    host.Wait(10);
    EXPECT_EQ(host.Read(), c.reads);
  }
}

}  // namespace
}  // namespace vestra
