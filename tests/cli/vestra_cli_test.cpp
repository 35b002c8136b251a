// The built vestra-cli run as a script would run it, on the simulated adapter.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/fixtures.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

std::string Fixture(const char* name) {
  return vestra::testing::FixturePath(name);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

// How the started process is set up besides its arguments.
struct ProcessSetup {
  // Its own process group, as a shell's job has: the group's stop signals
  // then stop it (they are dropped for an orphaned group).
  bool ownGroup = false;
  // Standard error into a pipe that nobody reads any more.
  bool closedStandardError = false;
};

// Starts vestra-cli with the arguments, standard output and error going to files.
class Process {
 public:
  explicit Process(std::vector<std::string> arguments, ProcessSetup setup = {}) {
    folder_ = std::filesystem::temp_directory_path() /
              ("vestra-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(count_++));
    std::filesystem::create_directories(folder_);
    arguments.insert(arguments.begin(), VESTRA_CLI);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (setup.ownGroup) {
        ::setpgid(0, 0);
      }
      const int out = ::open((folder_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open((folder_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      int reader[2];
      if (setup.closedStandardError && ::pipe(reader) == 0) {
        ::close(reader[0]);
        ::dup2(reader[1], STDERR_FILENO);
      }
      std::vector<char*> argv;
      for (auto& argument : arguments) {
        argv.push_back(argument.data());
      }
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~Process() { std::filesystem::remove_all(folder_); }

  std::filesystem::path Folder() const { return folder_; }
  std::string Err() const { return ReadAll(folder_ / "err"); }
  void Signal(int signal) const { ::kill(pid_, signal); }

  // Waits until standard error shows `text`; false after a minute.
  bool WaitForOutput(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Err().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Waits until the process stops; the signal that stopped it, or -1 when it
  // ended instead.
  int WaitStopped() {
    int status = 0;
    if (::waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) {
      ended_ = status;
      return -1;
    }
    return WSTOPSIG(status);
  }
  // False when the process has ended or been continued since it stopped.
  bool StillStopped() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "T";
  }

  Run Wait() const {
    int status = ended_;
    if (status < 0) {
      ::waitpid(pid_, &status, 0);
    }
    Run run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    run.out = ReadAll(folder_ / "out");
    run.err = ReadAll(folder_ / "err");
    return run;
  }

 private:
  static inline int count_ = 0;
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int ended_ = -1;
};

// The last value written to the data register in a trace of --port=sim.
std::string LastDataWrite(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  std::string line, last;
  while (std::getline(in, line)) {
    if (const auto at = line.find("OUT 0x378="); at != std::string::npos) {
      last = line.substr(at + 10, 4);
    }
  }
  return last;
}

// A folder of its own for files a test makes, removed with the object.
class Scratch {
 public:
  Scratch() {
    folder_ = std::filesystem::temp_directory_path() /
              ("vestra-cli-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(count_++));
    std::filesystem::create_directories(folder_);
  }
  ~Scratch() { std::filesystem::remove_all(folder_); }
  std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
  std::string Path() const { return folder_.string(); }

 private:
  static inline int count_ = 0;
  std::filesystem::path folder_;
};

Run RunCli(std::vector<std::string> arguments) {
  return Process(std::move(arguments)).Wait();
}

// The last line of a text that ends in a line end, without it.
std::string LastLine(const std::string& text) {
  const auto end = text.size() - (text.ends_with('\n') ? 1 : 0);
  const auto start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

TEST(VestraCliTest, ProgramsTheSimulatedChipWithProgressAndASummaryOnStandardError) {
  // By default only the words the file uses are written (8 here), after one erase.
  const auto run = RunCli({"--port=sim", "--wdt", "program", Fixture("program_inh8m.hex")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("PROGRAMMING 100%"));
  EXPECT_THAT(run.err, HasSubstr("VERIFY 100%"));
  EXPECT_THAT(LastLine(run.err),
              MatchesRegex("PIC16F84/84A \\(device ID 0x0562, revision 2\\): "
                           "Programmed 8 words, verified 1024 words, configuration word "
                           "0x3FFD \\(XT oscillator, watchdog on, power-up timer off, code "
                           "protection off\\) in [0-9]+\\.[0-9] s"));
  EXPECT_EQ(run.out, "");
}

TEST(VestraCliTest, ConfigurationWordAsTheChosenChipReadsIt) {
  // The emulated chip's own account in the trace says what it was given.
  for (const auto& [chip, cycle] : {std::pair{"16f84", "0x3FF9 -> 0x2007"},
                                    {"16f83", "0x3FF9 -> 0x2007"},
                                    {"16c84", "0x0011 -> 0x2007"}}) {
    const auto trace = std::filesystem::temp_directory_path() /
                       ("vestra-cli-chip-" + std::to_string(::getpid()) + ".txt");
    const auto run = RunCli({"--port=sim", "--quiet", "--chip", chip, "--trace", trace.string(),
                             "program", Fixture("program_inh8m.hex")});
    EXPECT_EQ(run.status, 0) << chip << run.err;
    EXPECT_THAT(ReadAll(trace), HasSubstr(cycle)) << chip;
    std::filesystem::remove(trace);
  }
}

TEST(VestraCliTest, EraseAndVerifyOfABlankChip) {
  const auto erase = RunCli({"--port", "sim", "erase", Fixture("program_inh8m.hex")});
  EXPECT_EQ(erase.status, 0);
  EXPECT_THAT(LastLine(erase.err),
              MatchesRegex("PIC16F84/84A \\(device ID 0x0562, revision 2\\): Erased, "
                           "1024 words blank in [0-9]+\\.[0-9] s"));
  EXPECT_EQ(RunCli({"--port", "sim", "--quiet", "erase", Fixture("program_inh8m.hex")}).err, "")
      << "quiet means no summary either";
  // A fresh simulated chip is blank: the program is not on it.
  const auto verify = RunCli({"--port=sim", "--quiet", "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(verify.status, 1);
  EXPECT_EQ(verify.err,
            "Verify failed\n"
            "at 0x0000: expected 0x1683, read 0x3FFF\n"
            "every word read so far is 0x3FFF: no chip, no supply on it, or a chip still blank\n");
}

TEST(VestraCliTest, TheTraceMarksTheMismatchBesideTheReadThatFoundIt) {
  const Process process(
      {"--port=sim", "--quiet", "--trace=trace.txt", "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(process.Wait().status, 1);
  std::ifstream trace("trace.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(trace, line);) {
    lines.push_back(line);
  }
  std::filesystem::remove("trace.txt");
  const auto mark = std::find(lines.begin(), lines.end(),
                              "*** FIRST MISMATCH at 0x0000: expected 0x1683, read 0x3FFF");
  ASSERT_NE(mark, lines.end());
  ASSERT_TRUE(mark != lines.begin() && mark + 1 != lines.end());
  EXPECT_THAT(*(mark - 1), HasSubstr("IN  0x379")) << "after the last bit read";
  EXPECT_THAT(*(mark + 1), HasSubstr("OUT 0x378=0x0B"))
      << "before the chip leaves programming mode";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("***"); }),
            1);
}

TEST(VestraCliTest, FailuresPrintTheJobsMessageAndExitOne) {
  // The message is the first line, as it always was; the detail follows.
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    std::string detail;
  };
  const Case cases[] = {
      {{"--port=sim", "program", Fixture("damaged_checksum_inh8m.hex")},
       "Checksum error in file\n",
       "at line 2: the record's bytes add up to 0x01, not 0x00\n"},
      {{"--port=sim", "verify", "/nonexistent/file.hex"},
       "The file was not opened \n",
       "/nonexistent/file.hex: No such file or directory\n"},
      {{"--port=sim", "--format=inh16m", "verify", Fixture("program_inh8m.hex")},
       "Hex digit expected in file\n",
       "at line 1: the line ends inside the record\n"
       "an INH8M file read as INH16M gives this; is the file INH8M?\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, c.message + c.detail);
  }
}

TEST(VestraCliTest, MissingPortDeviceIsNamedWithTheWayOut) {
  const auto run = RunCli({"--port=/nonexistent/parport3", "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("/nonexistent/parport3"));
  EXPECT_THAT(run.err, HasSubstr("modprobe ppdev"));
}

TEST(VestraCliTest, UsageErrorsExitTwoAndHelpExitsZero) {
  const auto bad = RunCli({"--osc=zz", "program", "x.hex"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_THAT(bad.err, StartsWith("vestra-cli: unknown oscillator"));
  const auto help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("Exit status"));
  EXPECT_EQ(RunCli({"--version"}).out, "vestra-cli 1.02\n");
}

// A folder of the test's own, gone with it.
class TestFolder {
 public:
  TestFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("vestra-cli-chip-" + std::to_string(::getpid()) + "-" + std::to_string(count_++));
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  static inline int count_ = 0;
  std::filesystem::path path_;
};

TEST(VestraCliTest, ChipFileCarriesTheSimulatedChipFromOneRunToTheNext) {
  const TestFolder folder;
  const std::string port = "--port=sim:" + (folder / "chip.txt");
  const std::string program = Fixture("program_inh8m.hex");

  const auto first = RunCli({port, "--quiet", "verify", program});
  EXPECT_EQ(first.status, 1) << "a new file is a blank chip";
  EXPECT_THAT(first.err, StartsWith("Verify failed\n"));
  EXPECT_THAT(ReadAll(folder / "chip.txt"), HasSubstr("\nmodel PIC16F84A\nconfig 3FFF\n"));

  EXPECT_EQ(RunCli({port, "--quiet", "program", program}).status, 0);
  const auto verify = RunCli({port, "--quiet", "verify", program});
  EXPECT_EQ(verify.status, 0) << verify.err;
  const std::string chip = ReadAll(folder / "chip.txt");
  EXPECT_THAT(chip, HasSubstr("\nconfig 3FF9\n"));
  EXPECT_THAT(chip, HasSubstr("\nprogram 0000: "));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / ""),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left beside it";
}

TEST(VestraCliTest, TheLaterChipsAreDetectedProgrammedAndShown) {
  struct Case {
    const char* chip;
    const char* summary;     // how the summary line starts
    const char* blankSum;    // the checksum Microchip publishes for the blank part
    const char* config;      // --config
    const char* configLine;  // info's line for it
  };
  const Case cases[] = {
      {"16f628a", "PIC16F628A (device ID 0x1066, revision 6): ", "checksum: 0x19FF", "3F18",
       "configuration word: 0x3F18 (other oscillator, watchdog off, power-up timer off, code "
       "protection off)\n"},
      {"16f88", "PIC16F88 (device ID 0x0768, revision 8): ", "checksum: 0x3002", "3F69,3FFC",
       "configuration word 2: 0x3FFC\n"
       "  IESO    bit 1      0  two-speed start-up off\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    const TestFolder folder;
    const std::string port = "--port=sim:" + (folder / "chip.txt");
    const auto blank = RunCli({port, "--chip", c.chip, "info"});
    EXPECT_EQ(blank.status, 0) << blank.err;
    EXPECT_THAT(blank.out, HasSubstr(c.blankSum));

    const auto programmed = RunCli({port, "program", Fixture("whole_chip_inhx32.hex")});
    EXPECT_EQ(programmed.status, 0) << programmed.err;
    EXPECT_THAT(LastLine(programmed.err), StartsWith(c.summary));
    EXPECT_THAT(LastLine(programmed.err), HasSubstr("3 EEPROM bytes"));

    const auto configured =
        RunCli({port, "--quiet", "--config", c.config, "program", Fixture("program_inh8m.hex")});
    EXPECT_EQ(configured.status, 0) << configured.err;
    const auto info = RunCli({port, "info"});
    EXPECT_THAT(info.out, HasSubstr(c.configLine));
    EXPECT_THAT(info.out, HasSubstr("0x00=0x5A 0x01=0xA5 0x02=0x12\n"));

    const auto wrong = RunCli({port, "--quiet", "--chip", "16f84", "info"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_THAT(wrong.err, StartsWith("Wrong chip in the socket\nthe chip in the socket reads "
                                      "as a " +
                                      std::string(c.summary).substr(0, std::strlen(c.summary) - 2) +
                                      ", not the PIC16F84/84A chosen\n"));
  }
}

// An INH8M file that sets every word of an 8K-word part, none of them blank.
std::string FullMemoryFile(std::size_t words) {
  std::string text;
  for (std::size_t start = 0; start < words; start += 8) {
    const std::size_t byteAddress = start * 2;
    unsigned sum = 16 + (byteAddress >> 8) + (byteAddress & 0xFF);
    char line[64];
    std::snprintf(line, sizeof line, ":10%04zX00", byteAddress);
    text += line;
    for (std::size_t n = start; n < start + 8; ++n) {
      const unsigned word = 0x2000 | static_cast<unsigned>(n & 0x7FF);
      std::snprintf(line, sizeof line, "%02X%02X", word & 0xFF, word >> 8);
      text += line;
      sum += (word & 0xFF) + (word >> 8);
    }
    std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += line;
  }
  return text + ":00000001FF\n";
}

TEST(VestraCliTest, ACalibratedPartKeepsItsCalibrationAndALargeOneTakesItsWholeMemory) {
  const TestFolder folder;
  const std::string port = "--port=sim:" + (folder / "chip.txt");
  // A new 12F675 as the factory leaves it: its own OSCCAL word and band gap.
  const auto blank = RunCli({port, "--chip", "12f675", "info"});
  EXPECT_EQ(blank.status, 0) << blank.err;
  const std::string kept =
      "OSCCAL: 0x3454 at 0x03FF (the factory's oscillator calibration, kept "
      "by every erase)\nband gap: 1 (configuration bits 13:12";
  EXPECT_THAT(blank.out, HasSubstr(kept));
  for (const char* operation : {"program", "erase"}) {
    const auto run = RunCli({port, operation, Fixture("whole_chip_inhx32.hex")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("oscillator calibration kept: OSCCAL 0x3454 at 0x03FF, band "
                                   "gap 1"));
    EXPECT_THAT(RunCli({port, "info"}).out, HasSubstr(kept)) << operation;
  }
  EXPECT_THAT(RunCli({port, "--osccal", "0x3FFF", "info"}).err,
              HasSubstr("bad OSCCAL word '0x3FFF'"));

  const TestFolder large;
  const std::string largePort = "--port=sim:" + (large / "chip.txt");
  ASSERT_EQ(RunCli({largePort, "--chip", "16f877a", "info"}).status, 0);
  std::ofstream(large / "full.hex") << FullMemoryFile(8192);
  const auto programmed = RunCli({largePort, "program", large / "full.hex"});
  EXPECT_EQ(programmed.status, 0) << programmed.err;
  EXPECT_THAT(LastLine(programmed.err),
              StartsWith("PIC16F877A (device ID 0x0E2A, revision 10): Programmed 8192 words"));
  EXPECT_EQ(RunCli({largePort, "--quiet", "verify", large / "full.hex"}).status, 0);
  EXPECT_THAT(RunCli({largePort, "info"}).out, HasSubstr("program words used: 8192 of 8192\n"));
}

TEST(VestraCliTest, WholeFileByDefaultReadBackAndInfo) {
  const TestFolder folder;
  const std::string port = "--port=sim:" + (folder / "chip.txt");
  const std::string whole = Fixture("whole_chip_inhx32.hex");

  // The dialog's reading refuses the ID record, and says what takes it.
  const auto refused = RunCli({port, "--quiet", "--code-only", "program", whole});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, StartsWith("Impossible address in file\nat line 5: "));
  EXPECT_THAT(refused.err, HasSubstr("without --code-only"));

  const auto programmed = RunCli({port, "program", whole});
  EXPECT_EQ(programmed.status, 0) << programmed.err;
  EXPECT_THAT(LastLine(programmed.err), HasSubstr("4 ID locations, 3 EEPROM bytes, configuration "
                                                  "word 0x3FF1"));
  EXPECT_EQ(RunCli({port, "--quiet", "verify", whole}).status, 0);

  const auto info = RunCli({port, "info"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_THAT(info.out, HasSubstr("device ID: 0x0562 (revision 2)\n"));
  EXPECT_THAT(info.out, HasSubstr("configuration word: 0x3FF1 (XT oscillator, watchdog off, "
                                  "power-up timer on, code protection off)\n"));
  EXPECT_THAT(info.out, HasSubstr("code protected: no\n"));
  EXPECT_THAT(info.out,
              HasSubstr("data EEPROM bytes set: 3 of 64: 0x00=0x5A 0x01=0xA5 0x02=0x12\n"));

  const auto read = RunCli({port, "--quiet", "read", folder / "copy.hex"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_THAT(ReadAll(folder / "copy.hex"), HasSubstr(":02400E00F13F80\n"));
  EXPECT_EQ(RunCli({port, "--quiet", "verify", folder / "copy.hex"}).status, 0);

  // An option given for the configuration word wins, with a note.
  const auto overridden = RunCli({port, "--quiet", "--wdt", "program", whole});
  EXPECT_EQ(overridden.status, 0);
  EXPECT_EQ(overridden.err,
            "note: the file's configuration word 0x3FF1 was replaced by the settings' 0x3FFD\n");
}

// A chip file whose program memory differs from program_inh8m.hex in three
// words.
void WriteChipWithThreeWrongWords(const std::string& path) {
  std::ofstream(path) << "model PIC16F84A\nconfig 3FF9\n"
                         "program 0000: 1683 0187 1283 2805 3FFF 0186 0986 2807\n"
                         "eeprom 00: 48 69 21 00 FF FF FF FF\n";
}

TEST(VestraCliTest, VerifyAllListsEveryDifferenceAndKeepsTheFirstFailure) {
  const TestFolder folder;
  WriteChipWithThreeWrongWords(folder / "chip.txt");
  const std::string port = "--port=sim:" + (folder / "chip.txt");

  const auto all = RunCli({port, "--quiet", "--all", "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(all.status, 1);
  EXPECT_THAT(all.err, StartsWith("Verify failed\nat 0x0001: expected 0x0186, read 0x0187\n"));
  EXPECT_EQ(all.out,
            "program memory: 3 differences\n"
            "  0x0001  file 0x0186 (clrf 0x06)        chip 0x0187 (clrf 0x07)\n"
            "  0x0004  file 0x0009 (retfie)           chip 0x3FFF (addlw 0xFF)\n"
            "  0x0007  file 0x2806 (goto 0x006)       chip 0x2807 (goto 0x007)\n"
            "ID locations: no differences\n"
            "configuration word: no differences\n"
            "data EEPROM: no differences\n");

  // Without --all: the same failure and nothing on standard output.
  const auto first = RunCli({port, "--quiet", "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.err, all.err);
  EXPECT_EQ(first.out, "");
  // A verify that passes lists nothing either.
  EXPECT_EQ(RunCli({port, "--quiet", "program", Fixture("program_inh8m.hex")}).status, 0);
  const auto passes = RunCli({port, "--quiet", "--all", "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(passes.status, 0) << passes.err;
  EXPECT_EQ(passes.out, "");
}

TEST(VestraCliTest, ShowListsAFileOrTheChipAsTheMemoryWindowShowsIt) {
  const auto file = RunCli({"--port=/nonexistent", "show", Fixture("whole_chip_inhx32.hex")});
  EXPECT_EQ(file.status, 0) << file.err << " (no port is needed for a file)";
  EXPECT_THAT(file.out, StartsWith("file " + Fixture("whole_chip_inhx32.hex") +
                                   " as a PIC16F84/84A\n"
                                   "program memory: 8 of 1024 words used (0x0000-0x0007)\n"
                                   "  0x0000  1683  bsf 0x03, 5\n"));
  EXPECT_THAT(file.out, HasSubstr("  0x0007  2806  goto 0x006\n"
                                  "ID locations: 0001 0002 0003 0004\n"
                                  "configuration word: 0x3FF1\n"
                                  "  bits 13-4  CP     1111111111  code protection off\n"
                                  "  bit 3      PWRTE  0           power-up timer on\n"
                                  "  bit 2      WDTE   0           watchdog off\n"
                                  "  bits 1-0   FOSC   01          XT oscillator\n"
                                  "data EEPROM: 3 of 64 bytes set\n"
                                  "  0x00: 5A A5 12 -- -- -- -- --  Z.......\n"));

  const TestFolder folder;
  WriteChipWithThreeWrongWords(folder / "chip.txt");
  const auto chip = RunCli({"--port=sim:" + (folder / "chip.txt"), "--quiet", "show"});
  EXPECT_EQ(chip.status, 0) << chip.err;
  EXPECT_THAT(chip.out, StartsWith("chip as a PIC16F84/84A\n"
                                   "program memory: 7 of 1024 words used (0x0000-0x0003, "
                                   "0x0005-0x0007)\n"));
  EXPECT_THAT(chip.out, HasSubstr("  0x0003  2805  goto 0x005\n  ...\n  0x0005  0186"));
  EXPECT_THAT(chip.out, HasSubstr("ID locations: 3FFF 3FFF 3FFF 3FFF\n"));
  EXPECT_THAT(chip.out, HasSubstr("data EEPROM: 4 of 64 bytes set\n"
                                  "  0x00: 48 69 21 00 FF FF FF FF  Hi!.....\n"));
  EXPECT_EQ(chip.err, "");

  const auto missing = RunCli({"show", folder / "none.hex"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, StartsWith("The file was not opened"));
}

TEST(VestraCliTest, ReadNamesEachMemoryAndEraseNeedsNoFile) {
  const TestFolder folder;
  const std::string port = "--port=sim:" + (folder / "chip.txt");
  const std::string whole = Fixture("whole_chip_inhx32.hex");
  ASSERT_EQ(RunCli({port, "--quiet", "program", whole}).status, 0);

  const auto read = RunCli({port, "read", folder / "copy.hex"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_THAT(read.err, HasSubstr("READ PROGRAM MEMORY 100%\n"));
  EXPECT_THAT(read.err, HasSubstr("READ DATA EEPROM 100%\n"));
  EXPECT_THAT(read.err, ::testing::Not(::testing::ContainsRegex("(^|\n)READ [0-9]")));

  const auto erase = RunCli({port, "--chip", "16F84A", "erase"});
  EXPECT_EQ(erase.status, 0) << erase.err;
  EXPECT_THAT(LastLine(erase.err), MatchesRegex("Erased, 1024 words blank in [0-9]+\\.[0-9] s"));
  EXPECT_THAT(RunCli({port, "--quiet", "verify", whole}).err, StartsWith("Verify failed\n"));
  EXPECT_THAT(ReadAll(folder / "chip.txt"), ::testing::Not(HasSubstr("\nprogram ")));
}

TEST(VestraCliTest, ChipFileThatCannotBeUsedFailsTheRunAndSaysWhy) {
  const TestFolder folder;
  const std::string damaged = "model PIC16F84A\nconfig 3FF9 3FFF\n";
  std::ofstream(folder / "damaged.txt") << damaged;

  const auto refused =
      RunCli({"--port=sim:" + (folder / "damaged.txt"), "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "The simulated chip file " + (folder / "damaged.txt") +
                             " is damaged at line 2: expected 1 word after 'config', found 2.\n");
  EXPECT_EQ(ReadAll(folder / "damaged.txt"), damaged) << "a damaged file is left alone";

  // The job itself succeeds; the chip cannot be kept for the next run.
  const std::string unsaved = folder / "no-such-folder/chip.txt";
  const auto lost =
      RunCli({"--port=sim:" + unsaved, "--quiet", "erase", Fixture("program_inh8m.hex")});
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.err,
            "The simulated chip was not saved to " + unsaved + ": No such file or directory.\n");
}

// The port keeps its last value when the process ends or stops, so every
// signal a terminal, a pipe or a desktop sends in the middle of a pass must
// find the lines idle before it takes effect.
TEST(VestraCliTest, EndSignalsDuringAPassCancelAndLeaveTheLinesIdle) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    const Scratch scratch;
    const Process process({"--port=sim", "--all-words", "--trace=" + (scratch / "trace").string(),
                           "program", Fixture("program_inh8m.hex")});
    ASSERT_TRUE(process.WaitForOutput("PROGRAMMING"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    process.Signal(signal);
    process.Signal(signal);  // a second one changes nothing
    const auto run = process.Wait();
    EXPECT_EQ(run.status, 128 + signal) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Cancelled."));
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("VERIFY")));
    EXPECT_EQ(LastDataWrite(scratch / "trace"), "0x0F");
  }
}

TEST(VestraCliTest, PauseSignalsDuringAPassCancelThenStopWithTheLinesIdle) {
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(signal));
    const Scratch scratch;
    Process process({"--port=sim", "--all-words", "--trace=" + (scratch / "trace").string(),
                     "program", Fixture("program_inh8m.hex")},
                    ProcessSetup{.ownGroup = true});
    ASSERT_TRUE(process.WaitForOutput("PROGRAMMING"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    process.Signal(signal);
    ASSERT_EQ(process.WaitStopped(), signal) << process.Err();
    EXPECT_EQ(LastDataWrite(scratch / "trace"), "0x0F");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(process.StillStopped());
    EXPECT_EQ(LastDataWrite(scratch / "trace"), "0x0F") << "nothing written while stopped";

    process.Signal(SIGCONT);
    const auto run = process.Wait();
    EXPECT_EQ(run.status, 128 + signal) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Cancelled."));
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("VERIFY")));
    EXPECT_EQ(LastDataWrite(scratch / "trace"), "0x0F");
  }
}

// Signals nobody asked the program to take (a timer, a profiler, a stray
// kill -USR1) end it as they always did, but find the lines idle first.
TEST(VestraCliTest, OtherEndingSignalsDuringAPassLeaveTheLinesIdle) {
  for (const int signal : {SIGUSR1, SIGALRM, SIGPOLL}) {
    SCOPED_TRACE(strsignal(signal));
    const Scratch scratch;
    const Process process({"--port=sim", "--all-words", "--trace=" + (scratch / "trace").string(),
                           "program", Fixture("program_inh8m.hex")});
    ASSERT_TRUE(process.WaitForOutput("PROGRAMMING"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    process.Signal(signal);
    const auto run = process.Wait();
    EXPECT_EQ(run.status, 1000 + signal) << run.err;
    const std::string trace = ReadAll(scratch / "trace");
    EXPECT_THAT(trace, HasSubstr("mode=program"));
    EXPECT_EQ(LastDataWrite(scratch / "trace"), "0x0F");
    EXPECT_THAT(LastLine(trace), HasSubstr("the process ended during a job"));
  }
}

TEST(VestraCliTest, AClosedStandardErrorEndsOnlyTheProgressDisplay) {
  const Scratch scratch;
  const Process process({"--port=sim", "--all-words", "--trace=" + (scratch / "trace").string(),
                         "program", Fixture("program_inh8m.hex")},
                        ProcessSetup{.closedStandardError = true});
  const auto run = process.Wait();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(LastDataWrite(scratch / "trace"), "0x0F");
  // The configuration word is the last thing a completed job programs.
  EXPECT_THAT(ReadAll(scratch / "trace"), HasSubstr("0x2007"));
}

TEST(VestraCliTest, OpensTheWholePathItIsGivenHoweverLong) {
  // The first 100 characters of the path name a damaged file: the command
  // line has no limit of its own and reads the file named.
  const Scratch scratch;
  const std::size_t folderLength = scratch.Path().size() + 1;
  ASSERT_LT(folderLength, 90u);
  const std::string prefix = (scratch / (std::string(100 - folderLength, 'n'))).string();
  ASSERT_EQ(prefix.size(), 100u);
  const std::string whole = prefix + ".hex";
  std::filesystem::copy_file(Fixture("damaged_checksum_inh8m.hex"), prefix);
  std::filesystem::copy_file(Fixture("program_inh8m.hex"), whole);
  const auto run = RunCli({"--port=sim", "--quiet", "erase", whole});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(VestraCliTest, AFileThatDoesNotOpenIsNamedWithTheReasonOnASecondLine) {
  const Scratch scratch;
  struct Case {
    std::string file;
    std::string reason;
  };
  for (const Case& c :
       {Case{"/nonexistent/file.hex", "No such file or directory"},
        Case{scratch.Path(), "not a regular file"}, Case{"/dev/null", "not a regular file"}}) {
    const auto run = RunCli({"--port=sim", "verify", c.file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The file was not opened \n" + c.file + ": " + c.reason + "\n");
  }
}

TEST(VestraCliTest, ATraceFileThatCannotBeWrittenIsAFailure) {
  const auto run = RunCli(
      {"--port=sim", "--trace=/nonexistent/trace.txt", "program", Fixture("program_inh8m.hex")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vestra-cli: cannot write the trace file /nonexistent/trace.txt: No such file or "
            "directory\n");
}

TEST(VestraCliTest, OffSwitchesTheLinesOff) {
  const Scratch scratch;
  const auto off = RunCli({"--port=sim", "--trace=" + (scratch / "trace").string(), "off"});
  EXPECT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(LastDataWrite(scratch / "trace"), "0x0F");
  // The programming voltage goes before the supply.
  EXPECT_THAT(ReadAll(scratch / "trace"), ::testing::ContainsRegex("0x378=0x0B.*\n.*0x378=0x0F"));

  const auto missing = RunCli({"--port=/nonexistent/parport3", "off"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("/nonexistent/parport3"));
  EXPECT_EQ(RunCli({"--port=sim", "off", "x.hex"}).status, 2);
}

TEST(VestraCliTest, AdaptersListsTheBuiltInAndTheUsersAndRefusesADamagedFile) {
  const auto home = std::filesystem::temp_directory_path() /
                    ("vestra-cli-adapters-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "Lod");
  const auto file = home / "Lod" / "adapters.ini";
  std::ofstream(file) << "[bench-board]\ninterface = ftdi\ndata-out = ~4\nclock = ~7\n"
                         "supply = ~0\nvpp = ~5\ndata-in = 2\n";
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const auto listed = RunCli({"adapters"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_THAT(listed.out, HasSubstr("ft232r-direct  ftdi      data-out=0 clock=1"));
  EXPECT_THAT(listed.out,
              HasSubstr("bench-board    ftdi      data-out=~4 clock=~7 supply=~0 vpp=~5 "
                        "data-in=2  (" +
                        file.string() + " line 1)"));
  EXPECT_THAT(listed.out, HasSubstr("FTDI devices (--port ftdi or ftdi:SERIAL):\n"));
  // A map of another kind of interface, or one that is not there, is refused
  // before any port is touched.
  const auto misfit = RunCli({"--port=ftdi", "--adapter=parallel", "off"});
  EXPECT_EQ(misfit.status, 1);
  EXPECT_THAT(misfit.err, StartsWith("The adapter does not fit the port.\n"));
  EXPECT_THAT(RunCli({"--adapter=nowhere", "off"}).err, StartsWith("Unknown adapter.\n"));

  std::ofstream(file, std::ios::app) << "[broken]\nclock = 9\n";
  const auto damaged = RunCli({"--port=sim", "info"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_THAT(damaged.err, StartsWith("The adapters file cannot be used.\n" + file.string() +
                                      " line 9: a pin is a bit from 0 to 7"));
  ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(home);
}

TEST(VestraCliTest, AnFtdiPortWithNoDeviceSaysSo) {
  const auto run =
      RunCli({"--port", "ftdi", "--chip", "16f84a", "program", Fixture("program_inh8m.hex")});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("No FTDI device found."));
}

}  // namespace
