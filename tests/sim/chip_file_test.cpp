// The simulated chip kept in a file: read at start, written whole after every job.
#include "sim/chip_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure_message.h"
#include "sim/port_selection.h"
#include "tests/support/fake_clock.h"

namespace vestra {
namespace {

namespace fs = std::filesystem;

class ChipFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("vestra-chip-file-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const char* name = "chip.txt") const { return (folder_ / name).string(); }

  void Write(const std::string& text) const { std::ofstream(Path()) << text; }
  std::string Read() const {
    std::stringstream text;
    text << std::ifstream(Path()).rdbuf();
    return text.str();
  }
  // Every name in the folder: a temporary file left behind shows here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder_;
};

SavedChip Sample() {
  SavedChip chip = SavedChip::Blank(PicModel::Pic16C84);
  chip.memories.program[0x123] = 0x0042;
  chip.memories.configWord = 0x0011;
  chip.memories.dataMemory[5] = 0x99;
  return chip;
}

TEST_F(ChipFileTest, MissingFileIsABlankChipOfTheChosenModelAndASavedOneComesBack) {
  EXPECT_EQ(LoadChipFile(Path(), PicModel::Pic16F83), SavedChip::Blank(PicModel::Pic16F83));
  EXPECT_TRUE(Names().empty()) << "reading creates nothing";

  SaveChipFile(Path(), Sample());
  EXPECT_EQ(LoadChipFile(Path(), PicModel::Pic16F84A), Sample()) << "the file's model wins";
  SaveChipFile(Path(), SavedChip::Blank(PicModel::Pic16F84));
  EXPECT_EQ(LoadChipFile(Path(), PicModel::Pic16F84A), SavedChip::Blank(PicModel::Pic16F84));
  EXPECT_EQ(Names(), std::vector<std::string>{"chip.txt"});
}

TEST_F(ChipFileTest, FileIsReplacedOnlyWhole) {
  SaveChipFile(Path(), Sample());
  const std::string before = Read();

  // Files of this process may grow to 16 bytes only: the new text cannot be
  // written in full.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string failure;
  try {
    SaveChipFile(Path(), SavedChip::Blank(PicModel::Pic16F84A));
  } catch (const FailureMessage& message) {
    failure = message.Text();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(failure, "The simulated chip was not saved to " + Path() + ": File too large.");
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(Names(), std::vector<std::string>{"chip.txt"}) << "no temporary file left";
}

TEST_F(ChipFileTest, FileThatCannotBeReadIsNamedWithTheReason) {
  fs::create_directories(Path("folder.txt"));
  try {
    LoadChipFile(Path("folder.txt"), PicModel::Pic16F84A);
    ADD_FAILURE() << "a folder was read as a chip";
  } catch (const FailureMessage& failure) {
    EXPECT_EQ(failure.Text(), "The simulated chip file " + Path("folder.txt") +
                                  " could not be read: not a regular file.");
  }
}

// The port a front end chooses with sim:FILE.
TEST_F(ChipFileTest, SelectedPortHoldsTheFilesChipAndSavesItWhenAJobLetsGo) {
  Write("# by hand\nmodel PIC16C84\nconfig 0011\n\neeprom 00: 99 FF FF FF FF FF FF FF\n");
  testing::FakeClock clock;
  std::vector<std::string> reported;
  ProcessEndGuard guard;
  PortSelection selection(
      "sim:" + Path(), clock, PicModel::Pic16F84A,
      [&](const std::string& message) { reported.push_back(message); }, guard);
  EmulatedPic& chip = *selection.Simulator()->Chip();
  EXPECT_STREQ(chip.Facts().name, "PIC16C84") << "the file names the chip in the socket";
  EXPECT_EQ(chip.ConfigWord(), 0x0011u);
  EXPECT_EQ(chip.DataByte(0), 0x99u);

  {
    const auto port = selection.Connector().Connect();
    port->PortIn(kStatusRegister);
    EXPECT_EQ(Read().substr(0, 9), "# by hand") << "untouched while the job holds the port";
  }
  SavedChip expected = SavedChip::Blank(PicModel::Pic16C84);
  expected.memories.configWord = 0x0011;
  expected.memories.dataMemory[0] = 0x99;
  EXPECT_EQ(Read(), ChipFileText(expected));
  EXPECT_TRUE(reported.empty());

  // The folder gone: the next job's save fails, and says so.
  fs::remove_all(folder_);
  selection.Connector().Connect().reset();
  EXPECT_EQ(reported, std::vector<std::string>{"The simulated chip was not saved to " + Path() +
                                               ": No such file or directory."});
}

TEST_F(ChipFileTest, SelectedPortPutsALaterPartWithItsWholeMemoriesInTheSocket) {
  SavedChip saved = SavedChip::Blank(PicModel::Pic16F88);
  saved.memories.configWord = 0x2F50;
  saved.memories.configWord2 = 0x3FFD;
  saved.memories.program[0xFFF] = 0x0123;
  saved.memories.dataMemory[0xFF] = 0x45;
  Write(ChipFileText(saved));
  testing::FakeClock clock;
  ProcessEndGuard guard;
  PortSelection selection(
      "sim:" + Path(), clock, PicModel::Pic16F84A, [](const std::string&) {}, guard);
  EmulatedPic& chip = *selection.Simulator()->Chip();
  EXPECT_STREQ(chip.Facts().name, "PIC16F88");
  EXPECT_EQ(chip.Memories(), saved.memories);
  selection.Connector().Connect().reset();
  EXPECT_EQ(Read(), ChipFileText(saved));
}

TEST_F(ChipFileTest, CalibratedChipIsNewFromTheFactoryAndKeepsItsCalibrationInItsFile) {
  const SavedChip fresh = LoadChipFile(Path(), PicModel::Pic12F675);
  EXPECT_EQ(fresh, SavedChip::FactoryNew(PicModel::Pic12F675));
  EXPECT_EQ(fresh.memories.program[0x3FF], 0x3454u) << "a RETLW with the chip's OSCCAL";
  EXPECT_EQ(fresh.memories.configWord >> 12, 0x1u) << "its band-gap trim";

  testing::FakeClock clock;
  ProcessEndGuard guard;
  {
    PortSelection selection(
        "sim:" + Path(), clock, PicModel::Pic12F675, [](const std::string&) {}, guard);
    EXPECT_EQ(selection.Simulator()->Chip()->ProgramWord(0x3FF), 0x3454u);
    selection.Connector().Connect().reset();
  }
  const std::string text = Read();
  for (const char* line : {"\nmodel PIC12F675\n", "\nconfig 11FF\n",
                           "\nprogram 03F8: 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3454\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  EXPECT_EQ(LoadChipFile(Path(), PicModel::Pic16F84A), fresh);

  // Without a file, each model chosen is a chip of its own, new as well.
  PortSelection socket(
      "sim", clock, PicModel::Pic16F630, [](const std::string&) {}, guard);
  EXPECT_EQ(socket.Simulator()->Chip()->Memories(),
            SavedChip::FactoryNew(PicModel::Pic16F630).memories);
  socket.FitChip(PicModel::Pic16F877A);
  EXPECT_EQ(socket.Simulator()->Chip()->Memories(), SavedChip::Blank(PicModel::Pic16F877A).memories)
      << "a part without calibration leaves the factory blank";
}

TEST_F(ChipFileTest, SelectedPortHoldsAn8KWordChipWhole) {
  SavedChip saved = SavedChip::Blank(PicModel::Pic16F877A);
  saved.memories.configWord = 0x1F72;
  saved.memories.program[0x1FFF] = 0x0123;
  saved.memories.program[0x1000] = 0x0456;
  saved.memories.dataMemory[0xFF] = 0x45;
  Write(ChipFileText(saved));
  testing::FakeClock clock;
  ProcessEndGuard guard;
  PortSelection selection(
      "sim:" + Path(), clock, PicModel::Pic16F84A, [](const std::string&) {}, guard);
  EXPECT_EQ(selection.Simulator()->Chip()->Memories(), saved.memories);
  selection.Connector().Connect().reset();
  EXPECT_EQ(Read(), ChipFileText(saved));
}

TEST_F(ChipFileTest, SelectedPortRefusesADamagedFileOrNone) {
  Write("model PIC16F84A\nconfig 3FFF\nprogram 0000: 0000\n");
  testing::FakeClock clock;
  const auto ignore = [](const std::string&) {};
  ProcessEndGuard guard;
  for (const auto& [name, message] :
       {std::pair{"sim:" + Path(),
                  "The simulated chip file " + Path() +
                      " is damaged at line 3: expected 8 words after 'program 0000:', found 1."},
        {"sim:", "The simulated chip needs a file name after sim: (--port=sim:chip.txt)."}}) {
    try {
      PortSelection selection(name, clock, PicModel::Pic16F84A, ignore, guard);
      ADD_FAILURE() << name;
    } catch (const FailureMessage& failure) {
      EXPECT_EQ(failure.Text(), message);
    }
  }
  EXPECT_EQ(Read(), "model PIC16F84A\nconfig 3FFF\nprogram 0000: 0000\n");
}

}  // namespace
}  // namespace vestra
