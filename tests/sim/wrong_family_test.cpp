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
SimulatedAdapterOptions UsedChip(PicModel model, std::uint32_t config = kBlankWord) {
  SimulatedAdapterOptions options = ChipOf(model);
  options.chip.program.fill(kOldWord);
  options.chip.configWord = config;
  return options;
}

struct Bench {
  explicit Bench(PicModel model, std::uint32_t config = kBlankWord)
      : adapter(view, UsedChip(model, config)) {
    image.fill(kNewWord);
  }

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
  // The 12F629 family programs only, as the 62xA. On the 87xA each 0x08 erases
  // and programs the whole block of eight from latches loaded with one word:
  // the word just written reads back right, so the driver reports nothing,
  // while the block's earlier words are left erased.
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
      {PicModel::Pic12F629, kProgram, "program", true},
      {PicModel::Pic12F675, kErase, "erase", true},
      {PicModel::Pic16F630, kProgram, "program", true},
      {PicModel::Pic16F676, kErase, "erase", true},
      {PicModel::Pic16F873A, kProgram, "program", false},
      {PicModel::Pic16F874A, kErase, "erase", true},
      {PicModel::Pic16F876A, kProgram, "program", false},
      {PicModel::Pic16F877A, kErase, "erase", true},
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

TEST(WrongFamilyTest, The84EntryNeverReachesA629FamilyPartRunningItsInternalOscillator) {
  // Internal oscillator without CLKOUT, MCLR as I/O, band gap 01: with VDD
  // first the chip runs its own program and VPP on GP3 means nothing to it.
  for (const PicModel model : {PicModel::Pic12F629, PicModel::Pic16F676}) {
    SCOPED_TRACE(FactsOf(model).name);
    Bench b(model, 0x11D4);
    EXPECT_NE(b.Run(&DeviceOperations::ProgramDevice), "");
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), kOldWord);
    EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x11D4u);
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
      {PicModel::Pic12F675, kOldWord & kNewWord},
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
