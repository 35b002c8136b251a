// The emulated PIC16F87/88 against DS39607B's sequences.
#include "sim/emulated_pic16f87_88.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "tests/sim/pic_line_host.h"

namespace vestra {
namespace {

using testing::ChipOf;
using testing::PicLineHost;
using testing::UsedChip;
using Mode = EmulatedPic::Mode;

constexpr std::uint32_t kTprog1Ms = 1;
constexpr std::uint32_t kTprog2Ms = 1;
constexpr std::uint32_t kTprog3Ms = 2;
constexpr std::uint32_t kTprog4Ms = 8;

void EndAfter(PicLineHost& host, std::uint32_t waitMs) {
  host.Wait(waitMs);
  host.Command(0x17);
}
// Algorithm 2's group: four loads with increments between, begin programming,
// end programming, and the increment to the next group.
void ProgramGroup(PicLineHost& host, const std::array<std::uint32_t, 4>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      host.Increment();
    }
    host.Load(0x02, words[i]);
  }
  host.Command(0x18);
  EndAfter(host, kTprog1Ms);
  host.Increment();
}
void ChipErase(PicLineHost& host) {
  host.Command(0x1F);
  host.Wait(kTprog4Ms);
}
void WriteDataByte(PicLineHost& host, std::uint32_t byte) {
  host.Load(0x03, byte);
  host.Command(0x18);
  EndAfter(host, kTprog1Ms);
}

// A used chip, its second configuration word with FCMEN and IESO on.
SimulatedAdapterOptions ChipWithOldContents(PicModel model, std::uint32_t config) {
  SimulatedAdapterOptions options = UsedChip(model, config);
  options.chip.configWord2 = 0x3FFC;
  return options;
}

TEST(EmulatedPic16F87_88Test, EntersWithVppRightAfterVddOrBeforeIt) {
  struct Case {
    const char* name;
    bool vppFirst;
    std::uint32_t gapMs;
    bool enters;
  };
  const Case cases[] = {
      {"VDD, VPP in the next write", false, 0, true},
      {"VDD, VPP one clock tick later", false, 1, true},
      {"VDD, VPP 2 ms later", false, 2, false},
      {"VDD, VPP 10 ms later, as for the 'F84", false, 10, false},
      {"VPP, then VDD", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(ChipOf(PicModel::Pic16F88));
    if (c.vppFirst) {
      host.EnterVppFirst();
    } else {
      host.EnterVddFirst(c.gapMs);
    }
    EXPECT_EQ(host.Chip().CurrentMode(), c.enters ? Mode::ProgramVerify : Mode::Run);
    host.Load(0x00, 0x3FFF);
    host.Increment(6);
    EXPECT_EQ(host.Read(), c.enters ? 0x0768u : 0x3FFFu);
  }
}

TEST(EmulatedPic16F87_88Test, ProgramsAndReadsCodeIdsBothConfigurationWordsAndEeprom) {
  PicLineHost host(ChipWithOldContents(PicModel::Pic16F87, 0x3FFF));
  host.EnterVddFirst();
  // With PC in configuration memory the chip erase takes the IDs too.
  host.Load(0x00, 0x3FFF);
  ChipErase(host);
  host.Leave();

  host.EnterVddFirst();
  ProgramGroup(host, {0x2805, 0x0000, 0x3FFE, 0x0123});
  host.Increment(0xFFC - 4);
  ProgramGroup(host, {0x0FFC, 0x0FFD, 0x0FFE, 0x0FFF});
  EXPECT_EQ(host.Chip().Address(), 0x1000u);
  EXPECT_EQ(host.Read(), 0x2805u) << "0x1000 is word 0 again";

  host.Load(0x00, 0x0000);  // PC to 0x2000; the word is discarded
  host.Load(0x02, 0x0001);
  host.Increment();
  host.Load(0x02, 0x0002);
  host.Increment();
  host.Load(0x02, 0x0003);
  host.Increment();
  host.Load(0x02, 0x0004);
  host.Command(0x18);
  EndAfter(host, kTprog1Ms);
  host.Increment(3);
  EXPECT_EQ(host.Read(), 0x0723u) << "device ID, revision 3";
  host.Increment();
  host.Load(0x02, 0x2F50);
  host.Command(0x18);
  EndAfter(host, kTprog1Ms);
  EXPECT_EQ(host.Read(), 0x2F50u);
  host.Increment();
  host.Load(0x02, 0x0002);
  host.Command(0x18);
  EndAfter(host, kTprog1Ms);
  EXPECT_EQ(host.Read(), 0x3FFEu) << "CONFIG2 bits 13:2 read 1";
  host.Leave();

  host.EnterVddFirst();
  for (const std::uint32_t byte : {0x12u, 0x00u, 0xA5u}) {
    WriteDataByte(host, byte);
    EXPECT_EQ(host.ReadByte(), byte);
    host.Increment();
  }
  host.Leave();

  const PicMemories m = host.Chip().Memories();
  EXPECT_EQ(m.program[3], 0x0123u);
  EXPECT_EQ(m.program[4], 0x3FFFu);
  EXPECT_EQ(m.program[0xFFF], 0x0FFFu);
  EXPECT_EQ(m.idLocations, (IdWords{1, 2, 3, 4}));
  EXPECT_EQ(m.configWord, 0x2F50u);
  EXPECT_EQ(m.configWord2, 0x3FFEu);
  EXPECT_EQ(m.dataMemory[2], 0xA5u);
  EXPECT_EQ(m.dataMemory[3], 0xFFu);
}

TEST(EmulatedPic16F87_88Test, GroupOfFourTakesOnlyTheSlotsLoadedSinceTheLastWrite) {
  struct Case {
    const char* name;
    bool erasedFirst;
    std::uint32_t before;  // in every word of the last group before the write
  };
  for (const Case& c : {Case{"erased chip", true, 0x3FFF}, Case{"old code", false, 0x1555}}) {
    SCOPED_TRACE(c.name);
    PicLineHost host(ChipWithOldContents(PicModel::Pic16F88, 0x3FFF));
    host.EnterVddFirst();
    if (c.erasedFirst) {
      ChipErase(host);
    }
    // A full group first, so that stale latches would show in the next one.
    ProgramGroup(host, {0x0001, 0x0002, 0x0003, 0x0004});
    // The file ends with two words in the middle of the last group.
    host.Increment(0xFFD - 4);
    host.Load(0x02, 0x0A0D);
    host.Increment();
    host.Load(0x02, 0x0A0E);
    host.Command(0x18);
    EndAfter(host, kTprog1Ms);
    host.Leave();
    EmulatedPic& chip = host.Chip();
    EXPECT_EQ(chip.ProgramWord(0xFFC), c.before);
    EXPECT_EQ(chip.ProgramWord(0xFFD), c.before & 0x0A0D);
    EXPECT_EQ(chip.ProgramWord(0xFFE), c.before & 0x0A0E);
    EXPECT_EQ(chip.ProgramWord(0xFFF), c.before);
    EXPECT_EQ(chip.ProgramWord(3), c.before & 0x0004);
  }
}

TEST(EmulatedPic16F87_88Test, ErasesClearByCommandAddressAndProtection) {
  struct Case {
    const char* name;
    std::uint32_t config;  // CP bit 13, CPD bit 8
    bool inConfigMemory;
    std::uint8_t armed;  // 0x09, 0x0B, 0 for a row erase, 0x1F for the chip erase
    bool first, last, config_, ids, eeprom;  // erased (program words 0 and 0xFFF)
  };
  const Case cases[] = {
      {"chip erase", 0x1EFF, false, 0x1F, true, true, true, false, true},
      {"chip erase in configuration memory", 0x3FFF, true, 0x1F, true, true, true, true, true},
      {"09", 0x3FFF, false, 0x09, true, true, false, false, false},
      {"09 in configuration memory", 0x3FFF, true, 0x09, true, true, false, true, false},
      {"09, code protected", 0x1FFF, true, 0x09, false, false, false, false, false},
      {"0B", 0x3FFF, false, 0x0B, false, false, false, false, true},
      {"0B, data protected", 0x3EFF, false, 0x0B, false, false, false, false, false},
      {"row erase of the last row", 0x3FFF, false, 0, false, true, false, false, false},
      {"row erase in configuration memory", 0x3FFF, true, 0, false, false, false, true, false},
      {"row erase, code protected", 0x1FFF, false, 0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(ChipWithOldContents(PicModel::Pic16F88, c.config));
    host.EnterVddFirst();
    if (c.inConfigMemory) {
      host.Load(0x00, 0x3FFF);
    } else if (c.armed == 0x0B) {
      host.Load(0x03, 0xFF);
    } else {
      host.Load(0x02, 0x3FFF);
      host.Increment(0xFE0);
    }
    if (c.armed == 0x1F) {
      ChipErase(host);
    } else {
      if (c.armed != 0) {
        host.Command(c.armed);
      }
      host.Command(0x08);
      EndAfter(host, c.armed != 0 ? kTprog3Ms : kTprog2Ms);
    }
    host.Leave();
    const PicMemories m = host.Chip().Memories();
    EXPECT_EQ(m.program[0], c.first ? 0x3FFFu : 0x1555u);
    EXPECT_EQ(m.program[0xFFF], c.last ? 0x3FFFu : 0x1555u);
    EXPECT_EQ(m.program[0xFDF], c.first ? 0x3FFFu : 0x1555u) << "the row before";
    EXPECT_EQ(m.configWord, c.config_ ? 0x3FFFu : c.config);
    EXPECT_EQ(m.configWord2, c.config_ ? 0x3FFFu : 0x3FFCu);
    EXPECT_EQ(m.idLocations[3], c.ids ? 0x3FFFu : 4u);
    EXPECT_EQ(m.dataMemory[0xFF], c.eeprom ? 0xFFu : 0x5Au);
  }
}

TEST(EmulatedPic16F87_88Test, ProtectionReadsZeroRefusesWritesAndOnlyChipEraseLiftsIt) {
  PicLineHost host(ChipWithOldContents(PicModel::Pic16F88, 0x1E0F));
  host.EnterVddFirst();
  EXPECT_EQ(host.Read(), 0x0000u);
  EXPECT_EQ(host.ReadByte(), 0x00u);
  ProgramGroup(host, {0, 0, 0, 0});
  WriteDataByte(host, 0x00);
  // Writing CONFIG1 gives other bits back, never CP or CPD.
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  host.Load(0x02, 0x3FFF);
  host.Command(0x18);
  EndAfter(host, kTprog1Ms);
  EXPECT_EQ(host.Read(), 0x1EFFu);
  host.Leave();
  EXPECT_TRUE(host.Chip().CodeProtected());
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x1555u);
  EXPECT_EQ(host.Chip().DataByte(0), 0x5Au);

  host.EnterVddFirst();
  ChipErase(host);
  host.Leave();
  EXPECT_FALSE(host.Chip().CodeProtected());
  EXPECT_EQ(host.Chip().ConfigWord(), 0x3FFFu);
}

TEST(EmulatedPic16F87_88Test, EachWriteNeedsItsEndAndItsTime) {
  struct Case {
    const char* name;
    std::uint32_t waitMs;
    bool endBetween;
    std::uint32_t word0, word4;
  };
  const Case cases[] = {
      {"in time, ended", kTprog1Ms, true, 0x0001, 0x0005},
      {"17 before tprog1", 0, true, 0x3FFF, 0x0005},
      {"no 17 before the next begin", kTprog1Ms, false, 0x0001, 0x3FFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PicLineHost host(ChipOf(PicModel::Pic16F87));
    host.EnterVddFirst();
    host.Load(0x02, 0x0001);
    host.Command(0x18);
    host.Wait(c.waitMs);
    if (c.endBetween) {
      host.Command(0x17);
    }
    host.Increment(4);
    host.Load(0x02, 0x0005);
    host.Command(0x38);  // bit 5 is free
    EndAfter(host, kTprog1Ms);
    host.Leave();
    EXPECT_EQ(host.Chip().ProgramWord(0), c.word0);
    EXPECT_EQ(host.Chip().ProgramWord(4), c.word4);
  }
}

TEST(EmulatedPic16F87_88Test, ProgramMemoryRepeatsAbove0FFFAndRunsIntoConfigurationMemory) {
  SimulatedAdapterOptions options = ChipOf(PicModel::Pic16F88);
  options.chip.program[0xFFF] = 0x0FFF;
  options.chip.idLocations[0] = 0x0ABC;
  PicLineHost host(options);
  host.EnterVddFirst();
  host.Increment(0x1FFF);
  EXPECT_EQ(host.Read(), 0x0FFFu);
  host.Increment();
  EXPECT_EQ(host.Chip().Address(), 0x2000u);
  EXPECT_EQ(host.Read(), 0x0ABCu);
}

}  // namespace
}  // namespace vestra
