// The emulated PIC12F629/675 and PIC16F630/676 against DS41191D's sequences.
#include "sim/emulated_pic12f6xx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/hex_value.h"
#include "tests/sim/pic_line_host.h"

namespace vestra {
namespace {

using testing::kOldWord;
using testing::PicLineHost;
using testing::UsedChip;
using Mode = EmulatedPic::Mode;

constexpr std::uint32_t kTprog1Ms = 3;  // 2.5 ms on a millisecond clock
constexpr std::uint32_t kTprog1DataMs = 6;
constexpr std::uint32_t kTprog2Ms = 2;
constexpr std::uint32_t kTeraMs = 8;

constexpr std::uint32_t kCalibration675 = 0x3454;  // the 12F675 row's factory OSCCAL
constexpr std::uint32_t kErasedConfig = 0x31FF;

void ProgramWord(PicLineHost& host, std::uint32_t word, std::uint32_t waitMs = kTprog1Ms) {
  host.Load(0x02, word);
  host.Command(0x08);
  host.Wait(waitMs);
}
// The host-timed variant: 18, the wait, then 0A.
void ProgramWordTimedByHost(PicLineHost& host, std::uint32_t word,
                            std::uint32_t waitMs = kTprog2Ms) {
  host.Load(0x02, word);
  host.Command(0x18);
  host.Wait(waitMs);
  host.Command(0x0A);
}
void WriteDataByte(PicLineHost& host, std::uint32_t byte, std::uint32_t waitMs = kTprog1DataMs) {
  host.Load(0x03, byte);
  host.Command(0x08);
  host.Wait(waitMs);
}
void BulkEraseProgram(PicLineHost& host) {
  host.Command(0x09);
  host.Wait(kTeraMs);
}

// A chip from the factory that has been programmed since.

TEST(EmulatedPic12F6xxTest, AnswersItsDeviceIdWithARevisionInBitsFourToZero) {
  struct Case {
    PicModel model;
    std::uint32_t published;
  };
  const Case cases[] = {
      {PicModel::Pic12F629, 0x0F80},
      {PicModel::Pic12F675, 0x0FC0},
      {PicModel::Pic16F630, 0x10C0},
      {PicModel::Pic16F676, 0x10E0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FactsOf(c.model).name);
    PicLineHost host(testing::ChipOf(c.model));
    host.EnterVppFirst();
    host.Load(0x00, 0x3FFF);
    host.Increment(6);
    const std::uint32_t id = host.Read();
    EXPECT_EQ(id & 0x3FE0, c.published);
    EXPECT_EQ(id, *FactsOf(c.model).deviceId);
  }
}

TEST(EmulatedPic12F6xxTest, InternalOscillatorWithMclrAsInputEntersOnlyWithVppFirst) {
  struct Case {
    const char* name;
    std::uint32_t config;
    bool vppFirst;
    bool enters;
  };
  const Case cases[] = {
      {"blank (RC, MCLR), VDD first", 0x3FFF, false, true},
      {"INTOSC, MCLR as I/O, VPP first", 0x31DC, true, true},
      {"INTOSC, MCLR as I/O, VDD first", 0x31DC, false, false},
      {"INTOSC with CLKOUT, MCLR as I/O, VDD first", 0x31DD, false, false},
      {"INTOSC, MCLR as MCLR, VDD first", 0x31FC, false, true},
      {"RC without CLKOUT, MCLR as I/O, VDD first", 0x31DE, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic12F629, c.config));
    if (c.vppFirst) {
      host.EnterVppFirst();
    } else {
      host.EnterVddFirst();
    }
    EXPECT_EQ(host.Chip().CurrentMode(), c.enters ? Mode::ProgramVerify : Mode::Run);
    host.Load(0x00, 0x3FFF);
    host.Increment(7);
    EXPECT_EQ(host.Read(), c.enters ? c.config & 0x31FF : 0x3FFFu) << "read on the pull-up";
  }
}

TEST(EmulatedPic12F6xxTest, PublishedFlowProgramsEverythingAndKeepsTheCalibration) {
  PicLineHost host(UsedChip(PicModel::Pic12F675, 0x1FFF));
  host.EnterVppFirst();
  // Save the calibration before the erase takes it.
  host.Increment(0x3FF);
  const std::uint32_t osccal = host.Read();
  EXPECT_EQ(osccal, kCalibration675);
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  const std::uint32_t bandGap = host.Read() & 0x3000;
  EXPECT_EQ(bandGap, 0x1000u);
  BulkEraseProgram(host);  // PC in configuration memory: the IDs too
  EXPECT_EQ(host.Read(), kErasedConfig);
  host.Leave();

  host.EnterVppFirst();
  ProgramWord(host, 0x2805);
  EXPECT_EQ(host.Read(), 0x2805u);
  host.Increment();
  ProgramWordTimedByHost(host, 0x0123);
  EXPECT_EQ(host.Read(), 0x0123u);
  host.Increment(0x3FF - 1);
  EXPECT_EQ(host.Read(), 0x3FFFu) << "the erase took the calibration word";
  ProgramWord(host, osccal);
  EXPECT_EQ(host.Read(), osccal);
  host.Increment();
  EXPECT_EQ(host.Read(), 0x2805u) << "0x400 is word 0 again";

  for (const std::uint32_t byte : {0x12u, 0x00u, 0xA5u}) {
    WriteDataByte(host, byte);
    EXPECT_EQ(host.ReadByte(), byte);
    host.Increment();
  }

  host.Load(0x00, 0x0001);
  host.Command(0x08);
  host.Wait(kTprog1Ms);
  for (const std::uint32_t id : {2u, 3u, 4u}) {
    host.Increment();
    ProgramWord(host, id);
  }
  host.Increment(2);
  EXPECT_EQ(host.Read(), 0x0000u) << "0x2005 reads 0";
  host.Increment();
  EXPECT_EQ(host.Read(), 0x0FC5u) << "device ID";
  host.Increment();
  // Internal oscillator, MCLR as I/O; the band gap from the chip, not the file.
  ProgramWord(host, (0x31D4 & 0x0FFF) | bandGap);
  EXPECT_EQ(host.Read(), 0x11D4u);
  host.Leave();

  const PicMemories m = host.Chip().Memories();
  EXPECT_EQ(m.program[0], 0x2805u);
  EXPECT_EQ(m.program[1], 0x0123u);
  EXPECT_EQ(m.program[2], 0x3FFFu);
  EXPECT_EQ(m.program[0x3FF], kCalibration675);
  EXPECT_EQ(m.idLocations, (IdWords{1, 2, 3, 4}));
  EXPECT_EQ(m.configWord, 0x11D4u);
  EXPECT_EQ(m.dataMemory[2], 0xA5u);
  EXPECT_EQ(m.dataMemory[3], 0x5Au);

  // The word just written is the setting that needs VPP first.
  host.EnterVddFirst();
  EXPECT_EQ(host.Chip().CurrentMode(), Mode::Run);
  host.Leave();
  host.EnterVppFirst();
  EXPECT_EQ(host.Chip().CurrentMode(), Mode::ProgramVerify);
}

TEST(EmulatedPic12F6xxTest, EachChipHasItsOwnCalibrationWhichABulkEraseLosesUnlessWrittenBack) {
  struct Case {
    PicModel model;
    std::optional<PicCalibration> own;  // none: the model's
    bool restore;
  };
  const Case cases[] = {
      {PicModel::Pic12F629, std::nullopt, false},
      {PicModel::Pic12F629, std::nullopt, true},
      {PicModel::Pic12F675, PicCalibration{0x34A0, 0x0}, false},
      {PicModel::Pic16F630, PicCalibration{0x3401, 0x2}, true},
      {PicModel::Pic16F676, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FactsOf(c.model).name) + (c.restore ? ", restored" : ", not saved"));
    const PicCalibration calibration = c.own.value_or(*FactsOf(c.model).factoryCalibration);
    SimulatedAdapterOptions options;
    options.chip = PicOptions::FactoryNew(c.model, c.own);
    PicLineHost host(options);
    host.EnterVppFirst();
    host.Increment(0x3FF);
    const std::uint32_t osccal = host.Read();
    host.Load(0x00, 0x3FFF);
    host.Increment(7);
    const std::uint32_t bandGap = host.Read() & 0x3000;
    EXPECT_EQ(osccal, calibration.osccal);
    EXPECT_EQ(bandGap, calibration.bandGap << 12);
    host.Chip().SetNarration(true);
    BulkEraseProgram(host);
    host.Leave();
    EXPECT_NE(host.Chip().TakeNarration().find("calibration erased: OSCCAL word " +
                                               HexValue(calibration.osccal, 4) + ", band gap " +
                                               std::to_string(calibration.bandGap)),
              std::string::npos)
        << "the trace shows what was lost";
    host.Chip().SetNarration(false);

    host.EnterVppFirst();
    ProgramWord(host, 0x2805);
    if (c.restore) {
      host.Increment(0x3FF);
      ProgramWord(host, osccal);
    }
    host.Load(0x00, 0x3FFF);
    host.Increment(7);
    // The file's word says band gap 11, as every assembler leaves it.
    ProgramWord(host, c.restore ? 0x01FF | bandGap : 0x31FF);
    host.Leave();
    EXPECT_EQ(host.Chip().ProgramWord(0x3FF), c.restore ? calibration.osccal : 0x3FFFu);
    EXPECT_EQ(host.Chip().ConfigWord() >> 12, c.restore ? calibration.bandGap : 0x3u);
  }
}

TEST(EmulatedPic12F6xxTest, PublishedProtectionDisableClearsAProtectedChipAndKeepsTheCalibration) {
  // Band gap 10, CP and CPD on.
  PicLineHost host(UsedChip(PicModel::Pic16F676, 0x207F));
  host.EnterVppFirst();
  host.Increment(0x3FF);
  const std::uint32_t osccal = host.Read();
  EXPECT_EQ(osccal, FactsOf(PicModel::Pic16F676).factoryCalibration->osccal);
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  const std::uint32_t bandGap = host.Read() & 0x3000;
  BulkEraseProgram(host);
  host.Command(0x0B);
  host.Wait(kTeraMs);
  host.Leave();

  host.EnterVppFirst();
  host.Increment(0x3FF);
  ProgramWord(host, osccal);
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  ProgramWord(host, 0x01FF | bandGap);
  host.Leave();
  EXPECT_FALSE(host.Chip().CodeProtected());
  const PicMemories m = host.Chip().Memories();
  EXPECT_EQ(m.program[0], 0x3FFFu);
  EXPECT_EQ(m.program[0x3FF], osccal);
  EXPECT_EQ(m.configWord, 0x21FFu);
  EXPECT_EQ(m.idLocations[0], 0x3FFFu);
  EXPECT_EQ(m.dataMemory[0], 0xFFu);
}

TEST(EmulatedPic12F6xxTest, BulkErasesClearByAddressAndDataProtection) {
  struct Case {
    const char* name;
    std::uint8_t command;
    std::uint32_t config;
    bool inConfigMemory;
    bool program, ids, eeprom;  // erased; the configuration word with program memory
  };
  // Band gap 10; CP is bit 7, CPD bit 8.
  const Case cases[] = {
      {"0B", 0x0B, 0x21FF, false, false, false, true},
      {"0B, data protected: refused", 0x0B, 0x20FF, false, false, false, false},
      {"09 in program memory", 0x09, 0x21FF, false, true, false, false},
      {"09 in configuration memory", 0x09, 0x21FF, true, true, true, false},
      {"09, code protected", 0x09, 0x217F, false, true, false, false},
      {"09, data protected", 0x09, 0x20FF, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic16F630, c.config));
    host.EnterVppFirst();
    host.Load(c.inConfigMemory ? 0x00 : 0x02, 0x3FFF);
    host.Command(c.command);
    host.Wait(kTeraMs);
    host.Leave();
    const PicMemories m = host.Chip().Memories();
    EXPECT_EQ(m.program[0], c.program ? 0x3FFFu : kOldWord);
    EXPECT_EQ(m.program[0x3FF], c.program ? 0x3FFFu : 0x3470u) << "the calibration word";
    EXPECT_EQ(m.configWord, c.program ? kErasedConfig : c.config);
    EXPECT_EQ(m.idLocations[3], c.ids ? 0x3FFFu : 4u);
    EXPECT_EQ(m.dataMemory[0x7F], c.eeprom ? 0xFFu : 0x5Au);
  }
}

TEST(EmulatedPic12F6xxTest, ProtectionHidesCodeButTheCalibrationWordAndRefusesWrites) {
  struct Case {
    std::uint32_t config;
    bool code, data;  // protected
  };
  for (const Case& c : {Case{0x217F, true, false}, Case{0x20FF, false, true}}) {
    SCOPED_TRACE(c.config);
    PicLineHost host(UsedChip(PicModel::Pic12F675, c.config));
    EXPECT_EQ(host.Chip().CodeProtected(), c.code);
    host.EnterVppFirst();
    EXPECT_EQ(host.Read(), c.code ? 0x0000u : kOldWord);
    EXPECT_EQ(host.ReadByte(), c.data ? 0x00u : 0x5Au);
    ProgramWord(host, 0x0001);
    WriteDataByte(host, 0x11);
    host.Increment(0x3FF);
    EXPECT_EQ(host.Read(), kCalibration675) << "readable to be saved before an erase";
    host.Load(0x00, 0x0000);
    EXPECT_EQ(host.Read(), 1u) << "IDs readable";
    host.Command(0x08);
    host.Wait(kTprog1Ms);
    EXPECT_EQ(host.Read(), 0u) << "and writable";
    host.Increment(7);
    EXPECT_EQ(host.Read(), c.config) << "the configuration word too";
    host.Leave();
    EXPECT_EQ(host.Chip().ProgramWord(0), c.code ? kOldWord : kOldWord & 0x0001u);
    EXPECT_EQ(host.Chip().DataByte(0), c.data ? 0x5Au : 0x11u);
  }
}

TEST(EmulatedPic12F6xxTest, ClockingBeforeTheCycleTimeCutsItShort) {
  struct Case {
    const char* name;
    int kind;  // 0: program with 08, 1: program with 18 ... 0A, 2: EEPROM
    std::uint32_t waitMs;
    std::uint32_t left;  // what the cell holds afterwards (old: 0x1555 / 0x5A)
  };
  const Case cases[] = {
      {"08 for TPROG1", 0, kTprog1Ms, kOldWord & 0x0F0F},
      {"08 cut short", 0, kTprog1Ms - 1, kOldWord},
      {"18 ended by 0A after TPROG2", 1, kTprog2Ms, kOldWord & 0x0F0F},
      {"18 ended too early", 1, kTprog2Ms - 1, kOldWord},
      {"EEPROM for its TPROG1", 2, kTprog1DataMs, 0x0F},
      {"EEPROM after a flash word's time only", 2, kTprog1Ms, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic12F629, 0x31FF));
    host.EnterVppFirst();
    if (c.kind == 0) {
      ProgramWord(host, 0x0F0F, c.waitMs);
    } else if (c.kind == 1) {
      ProgramWordTimedByHost(host, 0x0F0F, c.waitMs);
    } else {
      WriteDataByte(host, 0x0F, c.waitMs);
    }
    host.Increment();
    host.Leave();
    EXPECT_EQ(c.kind == 2 ? host.Chip().DataByte(0) : host.Chip().ProgramWord(0), c.left);
  }
}

TEST(EmulatedPic12F6xxTest, CommandsIgnoreBitsFiveAndFourExceptOnBeginAndEnd) {
  struct Case {
    std::uint8_t load;
    std::uint8_t begin;
    bool programmed;
  };
  const Case cases[] = {
      {0x02, 0x08, true},  {0x32, 0x08, true},   // bits 5:4 free on the load
      {0x12, 0x08, true},  {0x02, 0x28, false},  // but not on begin programming
      {0x02, 0x38, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.begin));
    PicLineHost host(testing::ChipOf(PicModel::Pic16F676));
    host.EnterVppFirst();
    host.Load(c.load, 0x0ABC);
    host.Command(c.begin);
    host.Wait(kTprog1Ms);
    EXPECT_EQ(host.Read(), c.programmed ? 0x0ABCu : 0x3FFFu);
  }

  // After 18 the chip waits for 0A, and 1A is not 0A.
  PicLineHost host(testing::ChipOf(PicModel::Pic16F676));
  host.EnterVppFirst();
  ProgramWordTimedByHost(host, 0x0AAA);
  host.Increment();
  host.Load(0x02, 0x0BBB);
  host.Command(0x18);
  host.Wait(kTprog2Ms);
  host.Command(0x1A);
  host.Increment();
  ProgramWord(host, 0x0CCC);
  host.Command(0x0A);
  host.Increment();
  ProgramWord(host, 0x0DDD);
  host.Leave();
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x0AAAu);
  EXPECT_EQ(host.Chip().ProgramWord(1), 0x0BBBu);
  EXPECT_EQ(host.Chip().ProgramWord(2), 0x3FFFu) << "begun before 0A: ignored";
  EXPECT_EQ(host.Chip().ProgramWord(3), 0x0DDDu);
}

TEST(EmulatedPic12F6xxTest, AddressCounterWrapsAtThirteenBitsAndMemoriesRepeat) {
  SimulatedAdapterOptions options = testing::ChipOf(PicModel::Pic12F629);
  options.chip.program[0] = 0x0AAA;
  options.chip.program[0x3FF] = 0x0BBB;
  options.chip.dataMemory[0] = 0x77;
  PicLineHost host(options);
  host.EnterVppFirst();
  host.Increment(0x400);
  EXPECT_EQ(host.Read(), 0x0AAAu) << "0x400 repeats 0x000";
  host.Increment(0x1FFF - 0x400);
  EXPECT_EQ(host.Chip().Address(), 0x1FFFu);
  EXPECT_EQ(host.Read(), 0x0BBBu) << "0x1FFF repeats 0x3FF";
  host.Increment();
  EXPECT_EQ(host.Chip().Address(), 0u);
  host.Increment(128);
  EXPECT_EQ(host.ReadByte(), 0x77u);
  host.Load(0x00, 0x3FFF);
  host.Increment(0x2000 + 6);
  EXPECT_EQ(host.Chip().Address(), 0x2006u);
  EXPECT_EQ(host.Read(), *FactsOf(PicModel::Pic12F629).deviceId);
}

}  // namespace
}  // namespace vestra
