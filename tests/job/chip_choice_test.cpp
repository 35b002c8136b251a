// Jobs that find the chip by its device ID, or check the one chosen against
// it, on each emulated part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "job/programming_job.h"
#include "sim/pic_model.h"
#include "tests/job/chip_job_bench.h"
#include "tests/support/fixtures.h"

namespace vestra {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kFile = testing::FixturePath("program_inh8m.hex");

struct Bench : testing::ChipJobBench {
  Bench(PicModel model, ChipChoice choice, const char* chosen = "16f84")
      : Bench(Socket(model), choice, chosen) {}
  Bench(SimulatedAdapterOptions socket, ChipChoice choice, const char* chosen = "16f84")
      : ChipJobBench(std::move(socket)) {
    controls.options.chipChoice = choice;
    controls.options.chip = FindChip(chosen);
    controls.options.onlyUsedWords = true;
  }
  static SimulatedAdapterOptions Socket(PicModel model) {
    SimulatedAdapterOptions options;
    options.chip.model = model;
    return options;
  }
  const ChipDescription* Detected(const std::string& file) {
    controls.controls.mode = kProgramming;
    controls.controls.fileName = file;
    ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
    outcome = job.Run();
    summary = job.Summary();
    return &job.Chip();
  }
};

TEST(ChipChoiceTest, DetectionTakesTheRowTheDeviceIdNamesAndProgramsIt) {
  struct Case {
    PicModel model;
    const char* row;
    const char* detected;  // or the note when there is no ID
  };
  const Case cases[] = {
      {PicModel::Pic16F84A, "16f84", "PIC16F84/84A (device ID 0x0562, revision 2)"},
      {PicModel::Pic16F84, "16f84",
       "the chip has no device ID: taken as a PIC16F84/84A; choose a PIC16F83 or PIC16C84 by "
       "name (--chip) if it is one"},
      {PicModel::Pic16F627A, "16f627a", "PIC16F627A (device ID 0x1044, revision 4)"},
      {PicModel::Pic16F628A, "16f628a", "PIC16F628A (device ID 0x1066, revision 6)"},
      {PicModel::Pic16F648A, "16f648a", "PIC16F648A (device ID 0x1101, revision 1)"},
      {PicModel::Pic16F87, "16f87", "PIC16F87 (device ID 0x0723, revision 3)"},
      {PicModel::Pic16F88, "16f88", "PIC16F88 (device ID 0x0768, revision 8)"},
      {PicModel::Pic12F629, "12f629", "PIC12F629 (device ID 0x0F83, revision 3)"},
      {PicModel::Pic12F675, "12f675", "PIC12F675 (device ID 0x0FC5, revision 5)"},
      {PicModel::Pic16F630, "16f630", "PIC16F630 (device ID 0x10C2, revision 2)"},
      {PicModel::Pic16F676, "16f676", "PIC16F676 (device ID 0x10E4, revision 4)"},
      {PicModel::Pic16F873A, "16f873a", "PIC16F873A (device ID 0x0E43, revision 3)"},
      {PicModel::Pic16F874A, "16f874a", "PIC16F874A (device ID 0x0E62, revision 2)"},
      {PicModel::Pic16F876A, "16f876a", "PIC16F876A (device ID 0x0E07, revision 7)"},
      {PicModel::Pic16F877A, "16f877a", "PIC16F877A (device ID 0x0E2A, revision 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FactsOf(c.model).name);
    // As the factory leaves it: the calibrated parts with their calibration.
    SimulatedAdapterOptions socket;
    socket.chip = PicOptions::FactoryNew(c.model);
    Bench b(socket, ChipChoice::Detected);
    EXPECT_EQ(b.Detected(kFile), FindChip(c.row));
    EXPECT_THAT(b.person.Failures(), IsEmpty());
    if (b.summary.detectedChip.empty()) {
      EXPECT_THAT(b.summary.notes, ElementsAre(c.detected));
    } else {
      EXPECT_EQ(b.summary.detectedChip, c.detected);
      EXPECT_EQ(b.summary.notes.size(), FindChip(c.row)->calibrationWords)
          << "a calibrated part notes its calibration kept";
    }
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), b.state.programImage[0]);
    EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
  }
}

TEST(ChipChoiceTest, AChosenChipThatTheDeviceIdContradictsIsRefused) {
  struct Case {
    PicModel model;
    const char* chosen;
    std::string detail;  // empty: accepted
  };
  const Case cases[] = {
      {PicModel::Pic16F628A, "16f84",
       "the chip in the socket reads as a PIC16F628A (device ID 0x1066, revision 6), not the "
       "PIC16F84/84A chosen"},
      {PicModel::Pic16F88, "16f87",
       "the chip in the socket reads as a PIC16F88 (device ID 0x0768, revision 8), not the "
       "PIC16F87 chosen"},
      {PicModel::Pic16F84A, "16f628a",
       "the chip in the socket reads as a PIC16F84/84A (device ID 0x0562, revision 2), not the "
       "PIC16F628A chosen"},
      // No ID says nothing against the older parts.
      {PicModel::Pic16F84, "16f83", ""},
      {PicModel::Pic16F628A, "16f628a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FactsOf(c.model).name) + " chosen as " + c.chosen);
    Bench b(c.model, ChipChoice::Checked, c.chosen);
    const std::uint32_t before = b.adapter.Chip()->ProgramWord(0);
    b.Detected(kFile);
    if (c.detail.empty()) {
      EXPECT_THAT(b.person.Failures(), IsEmpty());
      continue;
    }
    EXPECT_THAT(b.person.Failures(), ElementsAre(kWrongChipMessage));
    EXPECT_THAT(b.person.failureDetails, ElementsAre(c.detail));
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), before) << "nothing written";
    EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
  }
}

TEST(ChipChoiceTest, AnIdNoChipHasIsRefusedWithTheValueAndTheChipsKnown) {
  SimulatedAdapterOptions socket = Bench::Socket(PicModel::Pic16F628A);
  socket.chip.deviceIdRead = 0x1234;
  socket.chip.program.fill(0x0123);
  for (const ChipChoice choice : {ChipChoice::Detected, ChipChoice::Checked}) {
    Bench b(socket, choice, "16f628a");
    b.Detected(kFile);
    EXPECT_THAT(b.person.Failures(), ElementsAre(kUnknownChipMessage));
    EXPECT_THAT(b.person.failureDetails,
                ElementsAre("the chip reads device ID 0x1234, which is none of the chips known: "
                            "PIC16F84/84A, PIC16F83, PIC16C84, PIC16F627A, PIC16F628A, "
                            "PIC16F648A, PIC16F87, PIC16F88, PIC12F629, PIC12F675, PIC16F630, "
                            "PIC16F676, PIC16F873A, "
                            "PIC16F874A, PIC16F876A, PIC16F877A"));
    EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), 0x0123u) << "nothing written";
    EXPECT_EQ(b.state.lineShadow.value, 0x0Fu);
  }
}

TEST(ChipChoiceTest, A62xAOnItsInternalOscillatorWithMclrAsIoIsFoundAndProgrammed) {
  // FOSC 100 (internal, RA6/RA7 I/O), MCLRE 0: raising VDD first starts its
  // program, so only the programming voltage first enters it.
  for (const std::uint32_t config : {0x3F10u, 0x3F11u}) {
    SCOPED_TRACE(config);
    SimulatedAdapterOptions socket = Bench::Socket(PicModel::Pic16F628A);
    socket.chip.configWord = config;
    socket.chip.program.fill(0x0123);
    Bench b(socket, ChipChoice::Detected);
    EXPECT_EQ(b.Detected(kFile), FindChip("16f628a"));
    EXPECT_THAT(b.person.Failures(), IsEmpty());
    const PicMemories chip = b.adapter.Chip()->Memories();
    EXPECT_TRUE(std::equal(chip.program.begin(), chip.program.begin() + 2048,
                           b.state.programImage.begin()));
  }
}

}  // namespace
}  // namespace vestra
