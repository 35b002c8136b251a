// The emulated PIC16F627A/628A/648A against DS41196G's sequences.
#include "sim/emulated_pic16f62xa.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/sim/pic_line_host.h"

namespace vestra {
namespace {

using testing::ChipOf;
using testing::PicLineHost;
using testing::UsedChip;
using Mode = EmulatedPic::Mode;

constexpr std::uint32_t kTprogMs = 4;
constexpr std::uint32_t kTdprogMs = 6;
constexpr std::uint32_t kTeraMs = 6;

// The published flow: load, begin programming (internally timed), wait.
void ProgramWord(PicLineHost& host, std::uint32_t word, std::uint32_t waitMs = kTprogMs) {
  host.Load(0x02, word);
  host.Command(0x08);
  host.Wait(waitMs);
}
void WriteDataByte(PicLineHost& host, std::uint32_t byte, std::uint32_t waitMs = kTdprogMs) {
  host.Load(0x03, byte);
  host.Command(0x08);
  host.Wait(waitMs);
}
void BulkEraseProgram(PicLineHost& host) {
  host.Load(0x02, 0x3FFF);
  host.Command(0x09);
  host.Wait(kTeraMs);
}
void BulkEraseData(PicLineHost& host) {
  host.Command(0x0B);
  host.Wait(kTeraMs);
}

TEST(EmulatedPic16F62xATest, EntryByOrderOfTheSuppliesAndTheOscillatorSetting) {
  struct Case {
    const char* name;
    std::uint32_t config;
    bool vppFirst;
    bool enters;
  };
  // FOSC is bits 4,1,0; MCLRE bit 5.
  const Case cases[] = {
      {"blank, VDD first", 0x3FFF, false, true},
      {"blank, VPP first", 0x3FFF, true, true},
      {"INTOSC I/O, MCLR as I/O, VDD first", 0x3FDC, false, false},
      {"INTOSC CLKOUT, MCLR as I/O, VDD first", 0x3FDD, false, false},
      {"INTOSC I/O, MCLR as I/O, VPP first", 0x3FDC, true, true},
      {"INTOSC, MCLR pin, VDD first", 0x3FFC, false, true},
      {"XT, MCLR as I/O, VDD first", 0x3FCD, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedAdapterOptions options = ChipOf(PicModel::Pic16F628A);
    options.chip.configWord = c.config;
    PicLineHost host(options);
    if (c.vppFirst) {
      host.EnterVppFirst();
    } else {
      host.EnterVddFirst(10);
    }
    EXPECT_EQ(host.Chip().CurrentMode(), c.enters ? Mode::ProgramVerify : Mode::Run);
    host.Load(0x00, 0x3FFF);
    host.Increment(6);
    // A chip that did not enter leaves RB7 to its pull-up.
    EXPECT_EQ(host.Read(), c.enters ? 0x1066u : 0x3FFFu);
  }
}

TEST(EmulatedPic16F62xATest, ProgramsAndReadsCodeIdsConfigurationAndEeprom) {
  PicLineHost host(UsedChip(PicModel::Pic16F628A, 0x3FFF));
  host.EnterVppFirst();
  // With PC in configuration memory the bulk erase takes the IDs too.
  host.Load(0x00, 0x3FFF);
  host.Command(0x09);
  host.Wait(kTeraMs);
  BulkEraseData(host);
  host.Leave();
  host.EnterVppFirst();

  // Code: the first words, then the last one, whose increment wraps to 0.
  const std::uint32_t code[] = {0x2805, 0x0000, 0x3FFE};
  for (const std::uint32_t word : code) {
    ProgramWord(host, word);
    EXPECT_EQ(host.Read(), word);
    host.Increment();
  }
  host.Increment(0x7FF - 3);
  ProgramWord(host, 0x0123);
  EXPECT_EQ(host.Read(), 0x0123u);
  host.Increment();
  EXPECT_EQ(host.Read(), 0x2805u) << "0x7FF increments to 0";

  // IDs from load configuration, the configuration word three increments past 0x2004.
  host.Load(0x00, 0x0001);
  host.Command(0x08);
  host.Wait(kTprogMs);
  for (const std::uint32_t id : {0x0002u, 0x0003u, 0x0004u}) {
    host.Increment();
    ProgramWord(host, id);
  }
  host.Increment(2);
  EXPECT_EQ(host.Read(), 0x0000u) << "0x2005 is reserved";
  host.Increment();
  EXPECT_EQ(host.Read(), 0x1066u) << "device ID, revision 6";
  host.Increment();
  ProgramWord(host, 0x2118);
  EXPECT_EQ(host.Read(), 0x3F18u) << "bits 12:9 read 1";

  host.Leave();
  host.EnterVppFirst();
  for (const std::uint32_t byte : {0x12u, 0x00u, 0xA5u}) {
    WriteDataByte(host, byte);
    EXPECT_EQ(host.ReadByte(), byte);
    host.Increment();
  }
  host.Leave();

  const PicMemories memories = host.Chip().Memories();
  EXPECT_EQ(memories.program[1], 0x0000u);
  EXPECT_EQ(memories.program[0x7FF], 0x0123u);
  EXPECT_EQ(memories.program[0x7FE], 0x3FFFu);
  EXPECT_EQ(memories.idLocations, (IdWords{1, 2, 3, 4}));
  EXPECT_EQ(memories.configWord, 0x3F18u);
  EXPECT_EQ(memories.dataMemory[2], 0xA5u);
  EXPECT_EQ(memories.dataMemory[3], 0xFFu);
}

TEST(EmulatedPic16F62xATest, BlankPartHasLowVoltageProgrammingOnAndFlashOnlyLosesBits) {
  PicLineHost host(ChipOf(PicModel::Pic16F627A));
  host.EnterVppFirst();
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  EXPECT_EQ(host.Read() & 0x0080u, 0x0080u) << "LVP";
  // Without a bulk erase, programming cannot give a bit back: not in code...
  host.Leave();
  host.EnterVppFirst();
  ProgramWord(host, 0x0F0F);
  ProgramWord(host, 0x30F0);
  EXPECT_EQ(host.Read(), 0x0000u);
  // An EEPROM write replaces the byte; a begin needs a load of its own.
  WriteDataByte(host, 0x12);
  host.Command(0x08);
  host.Wait(kTdprogMs);
  EXPECT_EQ(host.ReadByte(), 0x12u);
  // ...nor in the configuration word; a bulk erase gives both back.
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  ProgramWord(host, 0x3F7F);
  ProgramWord(host, 0x3FFF);
  EXPECT_EQ(host.Read(), 0x3F7Fu);
  BulkEraseProgram(host);
  EXPECT_EQ(host.Read(), 0x3FFFu);
  host.Leave();
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x3FFFu);
}

TEST(EmulatedPic16F62xATest, BulkErasesClearByAddressAndDataProtection) {
  struct Case {
    const char* name;
    std::uint8_t command;
    std::uint32_t config;
    bool inConfigMemory;
    bool program, config_, ids, eeprom;  // erased
  };
  // CP (bit 13) makes no difference; CPD is bit 8.
  const Case cases[] = {
      {"0B", 0x0B, 0x3FFF, false, false, false, false, true},
      {"0B, protected", 0x0B, 0x1EFF, true, false, false, false, true},
      {"09 in program memory", 0x09, 0x3FFF, false, true, true, false, false},
      {"09 in configuration memory", 0x09, 0x3FFF, true, true, true, true, false},
      {"09, code protected", 0x09, 0x1FFF, false, true, true, false, false},
      {"09, data protected", 0x09, 0x3EFF, false, true, true, false, true},
      {"09, both protected, in configuration memory", 0x09, 0x1EFF, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic16F648A, c.config));
    host.EnterVppFirst();
    if (c.inConfigMemory) {
      host.Load(0x00, 0x3FFF);
    } else {
      host.Load(0x02, 0x3FFF);
    }
    host.Command(c.command);
    host.Wait(kTeraMs);
    host.Leave();
    const PicMemories m = host.Chip().Memories();
    EXPECT_EQ(m.program[0xFFF], c.program ? 0x3FFFu : 0x1555u);
    EXPECT_EQ(m.configWord, c.config_ ? 0x3FFFu : (c.config | 0x1E00));
    EXPECT_EQ(m.idLocations[3], c.ids ? 0x3FFFu : 4u);
    EXPECT_EQ(m.dataMemory[0xFF], c.eeprom ? 0xFFu : 0x5Au);
  }
}

TEST(EmulatedPic16F62xATest, ProtectedMemoriesReadZeroAndRefuseWritesButIdsStayOpen) {
  struct Case {
    std::uint32_t config;
    bool code, data;  // protected
  };
  for (const Case& c : {Case{0x1FFF, true, false}, Case{0x3EFF, false, true}}) {
    SCOPED_TRACE(c.config);
    PicLineHost host(UsedChip(PicModel::Pic16F628A, c.config));
    EXPECT_EQ(host.Chip().CodeProtected(), c.code);
    host.EnterVppFirst();
    EXPECT_EQ(host.Read(), c.code ? 0x0000u : 0x1555u);
    EXPECT_EQ(host.ReadByte(), c.data ? 0x00u : 0x5Au);
    ProgramWord(host, 0x0001);
    WriteDataByte(host, 0x11);
    host.Load(0x00, 0x0000);
    EXPECT_EQ(host.Read(), 1u) << "IDs readable";
    host.Command(0x08);
    host.Wait(kTprogMs);
    EXPECT_EQ(host.Read(), 0u) << "and writable";
    host.Leave();
    EXPECT_EQ(host.Chip().ProgramWord(0), c.code ? 0x1555u : 0x1555u & 0x0001u);
    EXPECT_EQ(host.Chip().DataByte(0), c.data ? 0x5Au : 0x11u);
  }
}

TEST(EmulatedPic16F62xATest, ClockingBeforeTheCycleTimeCutsItShort) {
  struct Case {
    const char* name;
    bool data;
    std::uint32_t waitMs;
    std::uint32_t left;  // what the cell holds afterwards (old: 0x1555 / 0x5A)
  };
  const Case cases[] = {
      {"flash at TPROG", false, kTprogMs, 0x1555u & 0x0F0F},
      {"flash cut short", false, kTprogMs - 1, 0x1555},
      {"EEPROM at TDPROG", true, kTdprogMs, 0x0F},
      {"EEPROM after TPROG only", true, kTprogMs, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic16F627A, 0x3FFF));
    host.EnterVppFirst();
    if (c.data) {
      WriteDataByte(host, 0x0F, c.waitMs);
    } else {
      ProgramWord(host, 0x0F0F, c.waitMs);
    }
    host.Increment();
    host.Leave();
    EXPECT_EQ(c.data ? host.Chip().DataByte(0) : host.Chip().ProgramWord(0), c.left);
  }
}

TEST(EmulatedPic16F62xATest, CommandsDecodeBitsThreeToZeroAndBeginProgrammingBitFour) {
  struct Case {
    std::uint8_t load;
    std::uint8_t begin;
    bool programmed;
  };
  const Case cases[] = {
      {0x02, 0x08, true},
      {0x32, 0x28, true},   // bit 5 free everywhere
      {0x12, 0x08, true},   // bit 4 free on the load
      {0x02, 0x18, false},  // but not on begin programming
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.begin));
    PicLineHost host(ChipOf(PicModel::Pic16F628A));
    host.EnterVppFirst();
    host.Load(c.load, 0x0ABC);
    host.Command(c.begin);
    host.Wait(kTprogMs);
    EXPECT_EQ(host.Read(), c.programmed ? 0x0ABCu : 0x3FFFu);
  }
}

TEST(EmulatedPic16F62xATest, AddressMapWrapsByModel) {
  struct Case {
    PicModel model;
    std::uint32_t programWords;
    std::uint32_t dataBytes;
  };
  const Case cases[] = {
      {PicModel::Pic16F627A, 1024, 128},
      {PicModel::Pic16F628A, 2048, 128},
      {PicModel::Pic16F648A, 4096, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FactsOf(c.model).name);
    SimulatedAdapterOptions options = ChipOf(c.model);
    options.chip.program[0] = 0x0AAA;
    options.chip.dataMemory[0] = 0x77;
    PicLineHost host(options);
    host.EnterVppFirst();
    host.Increment(c.programWords);
    EXPECT_EQ(host.Chip().Address(), 0u);
    EXPECT_EQ(host.Read(), 0x0AAAu);
    host.Increment(c.dataBytes);
    EXPECT_EQ(host.ReadByte(), 0x77u);
    // Configuration memory: 0x3FFF wraps to 0x2000.
    host.Load(0x00, 0x3FFF);
    host.Increment(0x2000 + 6);
    EXPECT_EQ(host.Chip().Address(), 0x2006u);
    EXPECT_EQ(host.Read(), *FactsOf(c.model).deviceId);
  }
}

}  // namespace
}  // namespace vestra
