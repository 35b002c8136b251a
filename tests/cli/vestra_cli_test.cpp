// The built vestra-cli run as a script would run it, on the simulated adapter.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/fixtures.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using ::testing::HasSubstr;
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

// Starts vestra-cli with the arguments, standard output and error going to files.
class Process {
 public:
  explicit Process(std::vector<std::string> arguments) {
    folder_ = std::filesystem::temp_directory_path() /
              ("vestra-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(count_++));
    std::filesystem::create_directories(folder_);
    arguments.insert(arguments.begin(), VESTRA_CLI);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open((folder_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open((folder_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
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

  Run Wait() const {
    int status = 0;
    ::waitpid(pid_, &status, 0);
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
};

Run RunCli(std::vector<std::string> arguments) {
  return Process(std::move(arguments)).Wait();
}

TEST(VestraCliTest, ProgramsTheSimulatedChipWithProgressOnStandardError) {
  const auto run = RunCli({"--port=sim", "program", Fixture("program_inh8m.hex")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("PROGRAMMING 100%"));
  EXPECT_THAT(run.err, HasSubstr("VERIFY 100%"));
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
  EXPECT_EQ(RunCli({"--port", "sim", "--quiet", "erase", Fixture("program_inh8m.hex")}).status, 0);
  // A fresh simulated chip is blank: the program is not on it.
  const auto verify = RunCli({"--port=sim", "--quiet", "verify", Fixture("program_inh8m.hex")});
  EXPECT_EQ(verify.status, 1);
  EXPECT_EQ(verify.err, "Verify failed\n");
}

TEST(VestraCliTest, FailuresPrintTheJobsMessageAndExitOne) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--port=sim", "program", Fixture("damaged_checksum_inh8m.hex")},
       "Checksum error in file\n"},
      {{"--port=sim", "verify", "/nonexistent/file.hex"}, "The file was not opened \n"},
      {{"--port=sim", "--format=inh16m", "verify", Fixture("program_inh8m.hex")},
       "Hex digit expected in file\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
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
  EXPECT_EQ(first.err, "Verify failed\n");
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

TEST(VestraCliTest, InterruptDuringProgrammingCancelsAndLeavesTheLinesIdle) {
  const Process process(
      {"--port=sim", "--trace=trace.txt", "program", Fixture("program_inh8m.hex")});
  // Wait for the programming pass to be under way, then interrupt it twice.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (process.Err().find("PROGRAMMING") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  process.Signal(SIGINT);
  process.Signal(SIGINT);
  const auto run = process.Wait();
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_THAT(run.err, HasSubstr("Cancelled."));
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("VERIFY")));

  // The trace is relative to where the process ran: the test's folder.
  std::ifstream trace("trace.txt");
  std::string line, last;
  while (std::getline(trace, line)) {
    if (line.find("OUT 0x378") != std::string::npos) {
      last = line;
    }
  }
  EXPECT_THAT(last, HasSubstr("OUT 0x378=0x0F"));
  std::filesystem::remove("trace.txt");
}

}  // namespace
