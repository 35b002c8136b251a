// The emulated PIC16F873A/874A/876A/877A against DS39589B's sequences.
#include "sim/emulated_pic16f87xa.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "tests/sim/pic_line_host.h"

namespace vestra {
namespace {

using testing::ChipOf;
using testing::kOldWord;
using testing::PicLineHost;
using testing::UsedChip;
using Mode = EmulatedPic::Mode;

constexpr std::uint32_t kTprog1Ms = 1;
constexpr std::uint32_t kTprog2Ms = 8;
constexpr std::uint32_t kEraseMs = 8;

// Loads into consecutive latches, with an increment between two loads.
void LoadWords(PicLineHost& host, std::initializer_list<std::uint32_t> words) {
  bool first = true;
  for (const std::uint32_t word : words) {
    if (!first) {
      host.Increment();
    }
    first = false;
    host.Load(0x02, word);
  }
}
// Algorithm 1's write: erase and program, timed inside.
void EraseAndProgram(PicLineHost& host, std::uint32_t waitMs = kTprog2Ms) {
  host.Command(0x08);
  host.Wait(waitMs);
}
// Algorithm 2's write: program only, timed by the host and ended with 17.
void ProgramOnly(PicLineHost& host, std::uint32_t waitMs = kTprog1Ms) {
  host.Command(0x18);
  host.Wait(waitMs);
  host.Command(0x17);
}
void ChipErase(PicLineHost& host) {
  host.Command(0x1F);
  host.Wait(kEraseMs);
}

TEST(EmulatedPic16F87xATest, EntersWithVddAndVppInEitherOrderAndAnswersItsDeviceId) {
  struct Case {
    PicModel model;
    std::uint32_t published;
    bool vppFirst;
    std::uint32_t gapMs;
  };
  const Case cases[] = {
      {PicModel::Pic16F873A, 0x0E40, true, 0},
      {PicModel::Pic16F874A, 0x0E60, false, 10},
      {PicModel::Pic16F876A, 0x0E00, false, 0},
      {PicModel::Pic16F877A, 0x0E20, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FactsOf(c.model).name);
    PicLineHost host(ChipOf(c.model));
    if (c.vppFirst) {
      host.EnterVppFirst();
    } else {
      host.EnterVddFirst(c.gapMs);
    }
    EXPECT_EQ(host.Chip().CurrentMode(), Mode::ProgramVerify);
    host.Load(0x00, 0x3FFF);
    host.Increment(6);
    const std::uint32_t id = host.Read();
    EXPECT_EQ(id & 0x3FF0, c.published) << "revision in bits 3:0";
    EXPECT_EQ(id, *FactsOf(c.model).deviceId);
  }
}

TEST(EmulatedPic16F87xATest, FirstAlgorithmProgramsCodeIdsConfigurationAndEepromOfAn8KPart) {
  PicLineHost host(UsedChip(PicModel::Pic16F877A, 0x3FFF));
  host.EnterVddFirst(5);
  LoadWords(host, {0x2805, 1, 2, 3, 4, 5, 6, 7});
  EraseAndProgram(host);
  host.Increment();
  host.Increment(0x1FF8 - 8);
  LoadWords(host, {0x0FF8, 0x0FF9, 0x0FFA, 0x0FFB, 0x0FFC, 0x0FFD, 0x0FFE, 0x0FFF});
  EraseAndProgram(host);
  EXPECT_EQ(host.Read(), 0x0FFFu) << "0x1FFF, the last word";
  host.Increment();
  EXPECT_EQ(host.Chip().Address(), 0u);
  EXPECT_EQ(host.Read(), 0x2805u);

  host.Load(0x00, 0x0001);  // PC to 0x2000, the word into the first latch
  host.Increment();
  LoadWords(host, {2, 3, 4});
  EraseAndProgram(host);
  host.Increment(3);
  EXPECT_EQ(host.Read(), 0x0E2Au) << "device ID, revision 10";
  host.Increment();
  host.Load(0x02, 0x3F72);  // HS, no LVP, power-up timer on
  EraseAndProgram(host);
  EXPECT_EQ(host.Read(), 0x3F72u);
  host.Leave();

  host.EnterVppFirst();
  host.Increment(0xFE);
  for (const std::uint32_t byte : {0x12u, 0xA5u}) {
    host.Load(0x03, byte);
    EraseAndProgram(host);
    EXPECT_EQ(host.ReadByte(), byte);
    host.Increment();
  }
  EXPECT_EQ(host.ReadByte(), 0x5Au) << "0x100 is EEPROM byte 0 again, untouched";
  host.Leave();

  const PicMemories m = host.Chip().Memories();
  EXPECT_EQ(m.program[0], 0x2805u);
  EXPECT_EQ(m.program[7], 7u);
  EXPECT_EQ(m.program[8], kOldWord);
  EXPECT_EQ(m.program[0x1FF8], 0x0FF8u);
  EXPECT_EQ(m.idLocations, (IdWords{1, 2, 3, 4}));
  EXPECT_EQ(m.configWord, 0x3F72u);
  EXPECT_EQ(m.dataMemory[0xFE], 0x12u);
  EXPECT_EQ(m.dataMemory[0xFF], 0xA5u);
}

TEST(EmulatedPic16F87xATest, AWriteTakesAllEightLatchesLoadedOrNot) {
  struct Case {
    const char* name;
    bool chipErasedFirst;
    bool programOnly;        // 18 ... 17 instead of 08
    bool restLoadedOld;      // the host loads the chip's own words into slots 3-7
    std::uint32_t loaded;    // what slots 0-2 leave
    std::uint32_t unloaded;  // what slots 3-7 leave
  };
  const Case cases[] = {
      {"08 on old code, three words", false, false, false, 0x0AAA, 0x3FFF},
      {"08 on old code, the rest loaded from the chip", false, false, true, 0x0AAA, kOldWord},
      {"18 after the chip erase, three words", true, true, false, 0x0AAA, 0x3FFF},
      {"18 on old code, three words", false, true, false, kOldWord & 0x0AAA, kOldWord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic16F873A, 0x3FFF));
    host.EnterVppFirst();
    if (c.chipErasedFirst) {
      ChipErase(host);
    }
    host.Increment(0x10);
    LoadWords(host, {0x0AAA, 0x0AAA, 0x0AAA});
    if (c.restLoadedOld) {
      for (int slot = 3; slot < 8; ++slot) {
        host.Increment();
        host.Load(0x02, kOldWord);
      }
    }
    if (c.programOnly) {
      ProgramOnly(host);
    } else {
      EraseAndProgram(host);
    }
    host.Leave();
    EmulatedPic& chip = host.Chip();
    const std::uint32_t around = c.chipErasedFirst ? 0x3FFFu : kOldWord;
    EXPECT_EQ(chip.ProgramWord(0x0F), around) << "the block before";
    for (std::uint32_t word = 0x10; word < 0x18; ++word) {
      EXPECT_EQ(chip.ProgramWord(word), word < 0x13 ? c.loaded : c.unloaded) << word;
    }
    EXPECT_EQ(chip.ProgramWord(0x18), around) << "the block after";
  }
}

TEST(EmulatedPic16F87xATest, ProtectedChipIsErasedOnlyByTheChipEraseAndThenProgrammedAgain) {
  // CP (bit 13) and CPD (bit 8) on.
  PicLineHost host(UsedChip(PicModel::Pic16F876A, 0x1EFF));
  EXPECT_TRUE(host.Chip().CodeProtected());
  host.EnterVppFirst();
  EXPECT_EQ(host.Read(), 0x0000u);
  EXPECT_EQ(host.ReadByte(), 0x00u);
  host.Command(0x09);
  EraseAndProgram(host);
  host.Command(0x0B);
  EraseAndProgram(host);
  LoadWords(host, {0x0123});
  EraseAndProgram(host);
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  host.Load(0x02, 0x3FFF);
  EraseAndProgram(host);
  EXPECT_EQ(host.Read(), 0x1EFFu) << "writing the word cannot turn protection off";
  host.Leave();
  EXPECT_EQ(host.Chip().ProgramWord(0), kOldWord);
  EXPECT_EQ(host.Chip().DataByte(0), 0x5Au);

  host.EnterVppFirst();
  host.Load(0x00, 0x3FFF);  // PC in configuration memory: the IDs go too
  ChipErase(host);
  EXPECT_EQ(host.Read(), 0x3FFFu);
  host.Leave();
  EXPECT_FALSE(host.Chip().CodeProtected());

  host.EnterVppFirst();
  LoadWords(host, {0x2805, 0x0000});
  ProgramOnly(host);
  EXPECT_EQ(host.Read(), 0x0000u);
  host.Leave();
  const PicMemories m = host.Chip().Memories();
  EXPECT_EQ(m.program[0], 0x2805u);
  EXPECT_EQ(m.program[2], 0x3FFFu);
  EXPECT_EQ(m.idLocations[0], 0x3FFFu);
  EXPECT_EQ(m.dataMemory[0], 0xFFu);
}

TEST(EmulatedPic16F87xATest, ErasesClearByAddressAndProtection) {
  struct Case {
    const char* name;
    std::uint8_t command;  // 09 and 0B armed for 08; 1F alone
    std::uint32_t config;
    bool inConfigMemory;
    bool program, ids, config_, eeprom;  // erased
  };
  const Case cases[] = {
      {"09 + 08", 0x09, 0x3FFF, false, true, false, false, false},
      {"09 + 08 in configuration memory", 0x09, 0x3FFF, true, true, true, false, false},
      {"09 + 08, code protected: refused", 0x09, 0x1FFF, true, false, false, false, false},
      {"0B + 08", 0x0B, 0x3FFF, false, false, false, false, true},
      {"0B + 08, data protected: refused", 0x0B, 0x3EFF, false, false, false, false, false},
      {"1F", 0x1F, 0x3FFF, false, true, false, true, true},
      {"1F in configuration memory, all protected", 0x1F, 0x1EFF, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic16F874A, c.config));
    host.EnterVppFirst();
    if (c.inConfigMemory) {
      host.Load(0x00, 0x3FFF);
    }
    host.Command(c.command);
    if (c.command == 0x1F) {
      host.Wait(kEraseMs);
    } else {
      EraseAndProgram(host, kEraseMs);
    }
    host.Leave();
    const PicMemories m = host.Chip().Memories();
    EXPECT_EQ(m.program[0xFFF], c.program ? 0x3FFFu : kOldWord);
    EXPECT_EQ(m.idLocations[3], c.ids ? 0x3FFFu : 4u);
    EXPECT_EQ(m.configWord, c.config_ ? 0x3FFFu : c.config);
    EXPECT_EQ(m.dataMemory[0x7F], c.eeprom ? 0xFFu : 0x5Au);
  }
}

TEST(EmulatedPic16F87xATest, ClockingBeforeTheCycleTimeCutsItShort) {
  struct Case {
    const char* name;
    std::uint8_t begin;  // 08, 18 (then 17) or 1F
    std::uint32_t waitMs;
    std::uint32_t left;  // word 0 afterwards
  };
  const Case cases[] = {
      {"08 for tprog2", 0x08, kTprog2Ms, 0x0F0F},
      {"08 cut short: erased, not programmed", 0x08, kTprog2Ms - 1, 0x3FFF},
      {"18 ended by 17 after tprog1", 0x18, kTprog1Ms, kOldWord & 0x0F0F},
      {"18 ended at once", 0x18, 0, kOldWord},
      {"1F for its time", 0x1F, kEraseMs, 0x3FFF},
      {"1F cut short", 0x1F, kEraseMs - 1, kOldWord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(UsedChip(PicModel::Pic16F873A, 0x3FFF));
    host.EnterVppFirst();
    host.Load(0x02, 0x0F0F);
    if (c.begin == 0x18) {
      ProgramOnly(host, c.waitMs);
    } else {
      host.Command(c.begin);
      host.Wait(c.waitMs);
      host.Increment();
    }
    host.Leave();
    EXPECT_EQ(host.Chip().ProgramWord(0), c.left);
  }
}

TEST(EmulatedPic16F87xATest, CommandsIgnoreBitFiveAndAProgrammingCycleWaitsForItsEnd) {
  PicLineHost host(ChipOf(PicModel::Pic16F877A));
  host.EnterVppFirst();
  host.Load(0x22, 0x0AAA);  // 22 is 02
  host.Command(0x38);       // 38 is 18
  host.Wait(kTprog1Ms);
  host.Increment();
  host.Load(0x02, 0x0BBB);
  EraseAndProgram(host);  // before 17: ignored
  host.Command(0x37);     // 37 is 17
  host.Increment(7);
  host.Load(0x02, 0x0CCC);
  EraseAndProgram(host);
  host.Leave();
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x0AAAu);
  EXPECT_EQ(host.Chip().ProgramWord(1), 0x3FFFu);
  EXPECT_EQ(host.Chip().ProgramWord(8), 0x0CCCu);
}

}  // namespace
}  // namespace vestra
