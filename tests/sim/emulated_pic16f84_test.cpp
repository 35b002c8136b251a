// The emulated chip against its published programming behaviour. These tests
// drive the adapter's data register with their own small host, not with the
// programmer's PortLines, so that a mistake shared by both cannot hide.
#include "sim/emulated_pic16f84.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "sim/simulated_adapter.h"
#include "tests/sim/pic_line_host.h"

namespace vestra {
namespace {

// The data register with everything off, as the adapter's wiring reads it.
constexpr std::uint8_t kAllOff = testing::kHostAllOff;

// The shared host, with the 'F84 family's entry, whole read frames and the
// programming and erase sequences of its data sheet.
class Host : public testing::PicLineHost {
 public:
  using PicLineHost::PicLineHost;

  void Enter() { EnterVddFirst(10); }
  // All 16 frame bits, bit 0 first.
  std::uint32_t ReadFrame(std::uint8_t code) { return ReadWholeFrame(code); }
  void Program(std::uint32_t word, std::uint32_t waitMs = 10) {
    Load(0x02, word);
    Command(0x08);
    Wait(waitMs);
  }
  void EraseSequence(std::uint32_t waitMs = 10) {
    Load(0x00, 0x3FFF);
    Increment(7);
    Command(0x01);
    Command(0x07);
    Command(0x08);
    Wait(waitMs);
    Command(0x01);
    Command(0x07);
  }
};

using Mode = EmulatedPic16F84::Mode;

TEST(EmulatedPic16F84Test, EntersOnlyWhenVppRisesWithSupplyOnAndClockAndDataLow) {
  struct Case {
    const char* what;
    std::uint8_t before;
    std::uint8_t raise;
    bool enters;
  };
  const Case cases[] = {
      {"supply on, clock and data low", 0x0B, 0x03, true},
      {"clock high", 0x09, 0x01, false},
      {"data high", 0x0A, 0x02, false},
      {"supply off", 0x0F, 0x07, false},
      {"supply switched on with VPP", 0x0F, 0x03, false},
      {"clock rises with VPP", 0x0B, 0x01, false},
  };
  for (const Case& c : cases) {
    Host host;
    host.Write(kAllOff);
    host.Write(c.before);
    host.Write(c.raise);
    EXPECT_EQ(host.Chip().CurrentMode() == Mode::ProgramVerify, c.enters) << c.what;
  }
}

TEST(EmulatedPic16F84Test, WordIsLoadedProgrammedAndReadBack) {
  Host host;
  host.Enter();
  EXPECT_EQ(host.Chip().Address(), 0u);
  EXPECT_EQ(host.Read(), 0x3FFFu) << "blank chip";
  host.Program(0x2ABC);
  EXPECT_EQ(host.Read(), 0x2ABCu);
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x2ABCu);
}

TEST(EmulatedPic16F84Test, ReadFrameHasZeroStartAndStopBitsAndReleasesTheLineAfterwards) {
  Host host;
  host.Enter();
  host.Program(0x3FFF ^ 0x0001);
  EXPECT_EQ(host.ReadFrame(0x04), 0x7FFCu);
  EXPECT_TRUE(host.Adapter().Lines().data == false) << "stop bit held until the next clock";
  host.Write(0);  // next rising edge
  EXPECT_EQ(host.Chip().DataDrive(), PicDataDrive::Released);
  EXPECT_TRUE(host.Adapter().Lines().data);
}

TEST(EmulatedPic16F84Test, IncrementsStepThroughProgramMemoryAndMirrorAbove1023) {
  Host host;
  host.Enter();
  for (std::uint32_t word = 0; word < 3; ++word) {
    host.Program(0x100 + word);
    host.Increment();
  }
  host.Leave();
  host.Enter();
  EXPECT_EQ(host.Read(), 0x100u) << "re-entry starts over at address 0";
  host.Increment(2);
  EXPECT_EQ(host.Read(), 0x102u);
  host.Increment(1024 - 2);
  EXPECT_EQ(host.Chip().Address(), 0x400u);
  EXPECT_EQ(host.Read(), 0x100u) << "low 10 bits select the word";
}

TEST(EmulatedPic16F84Test, LoadConfigurationMovesToIdLocationsAndSevenIncrementsReachConfigWord) {
  Host host;
  host.Enter();
  host.Load(0x00, 0x1234);
  EXPECT_EQ(host.Chip().Address(), 0x2000u);
  host.Command(0x08);
  host.Time().Advance(10);
  host.Increment(4);
  EXPECT_EQ(host.Read(), 0x0000u) << "0x2004 reads 0";
  host.Program(0x0567);  // ignored at 0x2004
  host.Increment(3);
  EXPECT_EQ(host.Chip().Address(), 0x2007u);
  EXPECT_EQ(host.Read(), 0x3FFFu) << "blank configuration word";
  host.Program(0x3FF1);
  EXPECT_EQ(host.Read(), 0x3FF1u);

  EXPECT_EQ(host.Chip().IdLocation(0), 0x1234u);
  EXPECT_EQ(host.Chip().ConfigWord(), 0x3FF1u);
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x3FFFu) << "configuration writes stay there";

  host.Increment(0x2000);
  EXPECT_EQ(host.Chip().Address(), 0x2007u) << "the counter wraps inside configuration memory";
}

TEST(EmulatedPic16F84Test, CodeProtectedChipReadsZeroesButShowsItsConfigWord) {
  PicOptions chip;
  chip.program.fill(0x0ABC);
  chip.configWord = 0x3FE9;  // bit 4 clear: protected
  SimulatedAdapterOptions options;
  options.chip = chip;
  Host host(options);
  host.Enter();
  EXPECT_EQ(host.Read(), 0x0000u);
  host.Program(0x1111);
  host.Load(0x00, 0x3FFF);
  host.Increment(7);
  EXPECT_EQ(host.Read(), 0x3FE9u);
  host.Program(0x3FFF);
  EXPECT_EQ(host.Read(), 0x3FE9u) << "programming cannot lift the protection";
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x0ABCu) << "protected memory ignores writes";
}

TEST(EmulatedPic16F84Test, EraseSequenceBlanksProtectedAndUnprotectedChips) {
  for (const std::uint32_t config : {0x3FE9u, 0x3FF9u}) {
    SimulatedAdapterOptions options;
    options.chip.program.fill(0x0123);
    options.chip.idLocations = {1, 2, 3, 4};
    options.chip.configWord = config;
    Host host(options);
    host.Enter();
    host.Load(0x03, 0x55);
    host.Command(0x08);
    host.Time().Advance(10);
    ASSERT_EQ(host.Chip().DataByte(0), 0x55u);

    host.EraseSequence();
    host.Leave();
    host.Enter();
    EXPECT_EQ(host.Read(), 0x3FFFu) << config;
    EXPECT_EQ(host.Chip().ProgramWord(1023), 0x3FFFu) << config;
    EXPECT_EQ(host.Chip().IdLocation(3), 0x3FFFu) << config;
    EXPECT_EQ(host.Chip().ConfigWord(), 0x3FFFu) << config;
    EXPECT_EQ(host.Chip().DataByte(0), 0xFFu) << config;
  }
}

TEST(EmulatedPic16F84Test, EraseSequenceNeedsItsCommandsInOrderAtTheConfigWord) {
  SimulatedAdapterOptions options;
  options.chip.program.fill(0x0123);
  Host host(options);
  host.Enter();
  host.Command(0x01);  // at 0x0000: not the sequence
  host.Command(0x07);
  host.Command(0x08);
  host.Time().Advance(10);
  EXPECT_EQ(host.Chip().ProgramWord(5), 0x0123u);
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x3FFFu) << "a plain cycle with the blank latch";

  host.EraseSequence(/*waitMs=*/0);
  EXPECT_EQ(host.Chip().ProgramWord(5), 0x0123u) << "an interrupted erase erases nothing";
}

TEST(EmulatedPic16F84Test, ClockEdgeDuringTheCycleLeavesTheWordErased) {
  SimulatedAdapterOptions options;
  options.chip.program.fill(0x0000);
  Host host(options);
  host.Enter();
  host.Program(0x1555, /*waitMs=*/9);
  EXPECT_EQ(host.Read(), 0x3FFFu);
  host.Increment();
  host.Program(0x1555, /*waitMs=*/10);
  EXPECT_EQ(host.Read(), 0x1555u);
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x3FFFu);
  EXPECT_EQ(host.Chip().ProgramWord(1), 0x1555u);
}

TEST(EmulatedPic16F84Test, CycleFinishedBeforeVppDropsIsKeptAndCutShortIsErased) {
  Host host;
  host.Enter();
  host.Program(0x0AAA);
  host.Leave();
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x0AAAu);

  host.Enter();
  host.Program(0x0555, /*waitMs=*/2);
  host.Leave();
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x3FFFu);
}

TEST(EmulatedPic16F84Test, CycleTimeIsMeasuredAcrossTheClockWrap) {
  Host host;
  host.Enter();
  host.Time().Set(0xFFFFFFFCu);
  host.Program(0x0777, /*waitMs=*/9);
  EXPECT_EQ(host.Read(), 0x3FFFu) << "cut short at 9 ms across the wrap";
  host.Time().Set(0xFFFFFFFCu);
  host.Program(0x0777);
  EXPECT_EQ(host.Read(), 0x0777u);
}

TEST(EmulatedPic16F84Test, ProgrammingOnlyClearsBitsAndUnknownCommandsAreIgnored) {
  Host host;
  host.Enter();
  host.Program(0x0FF0);
  host.Load(0x02, 0x3C3C);
  host.Command(0x18);
  host.Time().Advance(10);
  EXPECT_EQ(host.Read(), 0x0C30u);

  host.Command(0x3F);
  host.Command(0x11);
  EXPECT_EQ(host.Chip().Address(), 0u);
  host.Increment();
  EXPECT_EQ(host.Chip().Address(), 1u);
}

TEST(EmulatedPic16F84Test, DataMemoryTakesAndGivesBytes) {
  Host host;
  host.Enter();
  host.Increment(65);  // data memory has 64 bytes: this is byte 1
  host.Load(0x03, 0xA5);
  host.Command(0x08);
  host.Time().Advance(10);
  EXPECT_EQ((host.ReadFrame(0x05) >> 1) & 0xFF, 0xA5u);
  EXPECT_EQ(host.Chip().DataByte(1), 0xA5u);
  EXPECT_EQ(host.Chip().ProgramWord(65), 0x3FFFu);

  host.Command(0x0B);
  host.Command(0x08);
  host.Time().Advance(10);
  host.Command(0x06);
  EXPECT_EQ(host.Chip().DataByte(1), 0xFFu) << "bulk erase of data memory";
}

TEST(EmulatedPic16F84Test, BulkEraseOfProgramMemoryRunsOnTheNextBeginAndKeepsTheRest) {
  SimulatedAdapterOptions options;
  options.chip.program.fill(0x0ABC);
  options.chip.idLocations = {1, 2, 3, 4};
  options.chip.configWord = 0x3FF9;
  options.chip.dataMemory.fill(0x5A);
  Host host(options);
  host.Enter();
  host.Increment(5);
  host.Load(0x02, 0x3FFF);
  host.Command(0x09);
  host.Time().Advance(20);
  host.Increment();
  EXPECT_EQ(host.Chip().ProgramWord(0), 0x0ABCu) << "the command alone erases nothing";

  host.Command(0x08);
  host.Time().Advance(10);
  host.Increment();
  const PicMemories memories = host.Chip().Memories();
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    ASSERT_EQ(memories.program[address], 0x3FFFu) << address;
  }
  EXPECT_EQ(memories.idLocations, options.chip.idLocations);
  EXPECT_EQ(memories.configWord, 0x3FF9u);
  EXPECT_EQ(memories.dataMemory, options.chip.dataMemory);

  // Once run, it is spent: the next begin programs one word again.
  host.Program(0x0123);
  EXPECT_EQ(host.Chip().ProgramWord(7), 0x0123u);
  EXPECT_EQ(host.Chip().ProgramWord(8), 0x3FFFu);
}

TEST(EmulatedPic16F84Test, MemoriesAreTheCellsAsMadeAndWrittenWithTheLastCycleFinished) {
  SimulatedAdapterOptions options;
  options.chip.program.fill(0x0ABC);
  options.chip.idLocations = {1, 2, 3, 4};
  options.chip.configWord = 0x3FE9;  // protected: a host reads zeroes, the cells do not
  options.chip.dataMemory[63] = 0x12;
  Host host(options);
  host.Enter();
  ASSERT_EQ((host.ReadFrame(0x05) >> 1) & 0xFF, 0xFFu) << "byte 0 was made blank";
  host.Increment(2);
  host.Load(0x03, 0x5A);
  host.Command(0x08);
  host.Time().Advance(10);  // no edge since: the cycle is still pending in the chip

  PicMemories expected{};
  expected.program.fill(0x0ABC);
  expected.idLocations = {1, 2, 3, 4};
  expected.configWord = 0x3FE9;
  expected.dataMemory = PicOptions::BlankDataMemory();
  expected.dataMemory[2] = 0x5A;
  expected.dataMemory[63] = 0x12;
  EXPECT_EQ(host.Chip().Memories(), expected);
}

TEST(EmulatedPic16F84Test, RemovingTheSupplyEndsEverythingButKeepsTheMemories) {
  Host host;
  host.Enter();
  host.Program(0x0042);
  host.Write(0x07);  // supply off under VPP
  EXPECT_EQ(host.Chip().CurrentMode(), Mode::Off);
  host.Write(0x03);  // supply back, VPP never dropped
  EXPECT_EQ(host.Chip().CurrentMode(), Mode::Run);
  host.Leave();
  host.Enter();
  EXPECT_EQ(host.Read(), 0x0042u);
}

}  // namespace
}  // namespace vestra

namespace vestra {
namespace {

TEST(EmulatedPicModelsTest, ProtectionDeviceIdAndWrapByModel) {
  struct Case {
    PicModel model;
    std::uint32_t config;
    bool protectedByIt;
    std::uint32_t deviceId;     // what 0x2006 reads
    std::uint32_t wrapAddress;  // the first address that is word 0 again
  };
  const Case cases[] = {
      {PicModel::Pic16F84, 0x3FF9, false, 0x0000, 1024},
      {PicModel::Pic16F84, 0x3FE9, true, 0x0000, 1024},  // bit 4 alone
      {PicModel::Pic16F84, 0x1FF9, true, 0x0000, 1024},  // bit 13 alone
      {PicModel::Pic16F84A, 0x3FF9, false, 0x0562, 1024},
      {PicModel::Pic16F84A, 0x000F, true, 0x0562, 1024},
      {PicModel::Pic16F83, 0x3FF9, false, 0x0000, 512},
      {PicModel::Pic16C84, 0x0011, false, 0x0000, 1024},  // bits 13:5 unused there
      {PicModel::Pic16C84, 0x3FEF, true, 0x0000, 1024},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::string(FactsOf(c.model).name) + " config " + std::to_string(c.config);
    SimulatedAdapterOptions options;
    options.chip.model = c.model;
    options.chip.program.fill(0x0ABC);
    options.chip.configWord = c.config;
    Host host(options);
    host.Enter();
    EXPECT_EQ(host.Chip().CodeProtected(), c.protectedByIt) << name;
    EXPECT_EQ(host.Read(), c.protectedByIt ? 0x0000u : 0x0ABCu) << name;
    host.Load(0x00, 0x3FFF);
    host.Increment(6);
    EXPECT_EQ(host.Read(), c.deviceId) << name;

    if (c.protectedByIt) {
      continue;
    }
    // Writing at the wrap address lands on word 0.
    host.Leave();
    host.Enter();
    host.Increment(c.wrapAddress);
    host.Program(0x1234);
    EXPECT_EQ(host.Chip().ProgramWord(0), 0x1234u) << name;
    EXPECT_EQ(host.Chip().ProgramWord(c.wrapAddress - 1), 0x0ABCu) << name;
  }
}

}  // namespace
}  // namespace vestra

namespace vestra {
namespace {

TEST(EmulatedPicModelsTest, EachPartBulkErasesOnlyByItsOwnProcedure) {
  enum class Procedure { Command09, Command0B, SetupCommands };
  enum Erased { kNothing = 0, kProgram = 1, kIds = 2, kData = 4, kWordAt5 = 8, kByteAt5 = 16 };
  struct Case {
    const char* name;
    PicModel model;
    std::uint32_t config;
    bool fromConfigMemory;  // the address at 0x2000 rather than 5
    bool dataMemory;        // the blank value loaded as data memory
    Procedure procedure;
    int erased;
  };
  const Case cases[] = {
      {"'A program memory", PicModel::Pic16F84A, 0x3FF9, false, false, Procedure::Command09,
       kProgram},
      {"'A from configuration memory", PicModel::Pic16F84A, 0x3FF9, true, false,
       Procedure::Command09, kProgram | kIds},
      {"'A data memory", PicModel::Pic16F84A, 0x3FF9, false, true, Procedure::Command0B, kData},
      {"'A protected, program", PicModel::Pic16F84A, 0x000F, false, false, Procedure::Command09,
       kNothing},
      {"'A protected, data", PicModel::Pic16F84A, 0x000F, false, true, Procedure::Command0B,
       kNothing},
      // Commands 1 and 7 away from 0x2007 are nothing to the 'A: the begin
      // programs the loaded word.
      {"'A with 1 and 7", PicModel::Pic16F84A, 0x3FF9, false, false, Procedure::SetupCommands,
       kWordAt5},
      {"'F84 with 0x09", PicModel::Pic16F84, 0x3FF9, false, false, Procedure::Command09, kWordAt5},
      {"'F84 with 0x0B", PicModel::Pic16F84, 0x3FF9, false, true, Procedure::Command0B, kByteAt5},
      {"'F84 program memory", PicModel::Pic16F84, 0x3FF9, false, false, Procedure::SetupCommands,
       kProgram},
      {"'F84 data memory", PicModel::Pic16F84, 0x3FF9, false, true, Procedure::SetupCommands,
       kData},
      {"'F84 protected", PicModel::Pic16F84, 0x000F, false, false, Procedure::SetupCommands,
       kProgram},
      {"'F84 from configuration memory", PicModel::Pic16F84, 0x3FF9, true, false,
       Procedure::SetupCommands, kProgram},
      {"'F83 with 0x09", PicModel::Pic16F83, 0x3FF9, false, false, Procedure::Command09, kWordAt5},
      {"'F83 program memory", PicModel::Pic16F83, 0x3FF9, false, false, Procedure::SetupCommands,
       kProgram},
      {"'C84 with 0x09", PicModel::Pic16C84, 0x001F, false, false, Procedure::Command09, kWordAt5},
      {"'C84 program memory", PicModel::Pic16C84, 0x001F, false, false, Procedure::SetupCommands,
       kProgram},
      {"'C84 data memory", PicModel::Pic16C84, 0x001F, false, true, Procedure::SetupCommands,
       kData},
  };
  for (const Case& c : cases) {
    SimulatedAdapterOptions options;
    options.chip.model = c.model;
    options.chip.program.fill(0x0ABC);
    options.chip.idLocations = {1, 2, 3, 4};
    options.chip.configWord = c.config;
    options.chip.dataMemory.fill(0x5A);
    Host host(options);
    host.Enter();
    if (c.fromConfigMemory) {
      host.Load(0x00, 0x3FFF);
    } else {
      host.Increment(5);
    }
    host.Load(c.dataMemory ? 0x03 : 0x02, c.dataMemory ? 0xFF : 0x3FFF);
    const bool setup = c.procedure == Procedure::SetupCommands;
    if (setup) {
      host.Command(0x01);
      host.Command(0x07);
    } else {
      host.Command(c.procedure == Procedure::Command09 ? 0x09 : 0x0B);
    }
    host.Command(0x08);
    host.Time().Advance(10);
    if (setup) {
      host.Command(0x01);
      host.Command(0x07);
    }
    host.Leave();

    PicMemories expected{options.chip.program, options.chip.idLocations, c.config,
                         options.chip.dataMemory};
    if ((c.erased & kProgram) != 0) {
      expected.program.fill(kBlankWord);
    }
    if ((c.erased & kWordAt5) != 0) {
      expected.program[5] = kBlankWord;
    }
    if ((c.erased & kByteAt5) != 0) {
      expected.dataMemory[5] = kBlankDataByte;
    }
    if ((c.erased & kIds) != 0) {
      expected.idLocations.fill(kBlankWord);
    }
    if ((c.erased & kData) != 0) {
      expected.dataMemory.fill(kBlankDataByte);
    }
    EXPECT_EQ(host.Chip().Memories(), expected) << c.name;
  }
}

}  // namespace
}  // namespace vestra
