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

// The last line of a text that ends in a line end, without it.
std::string LastLine(const std::string& text) {
  const auto end = text.size() - (text.ends_with('\n') ? 1 : 0);
  const auto start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

TEST(VestraCliTest, ProgramsTheSimulatedChipWithProgressAndASummaryOnStandardError) {
  const auto run = RunCli({"--port=sim", "--wdt", "program", Fixture("program_inh8m.hex")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("PROGRAMMING 100%"));
  EXPECT_THAT(run.err, HasSubstr("VERIFY 100%"));
  EXPECT_THAT(LastLine(run.err),
              MatchesRegex("Programmed 1024 words, verified 1024 words, configuration word "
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
  EXPECT_THAT(LastLine(erase.err), MatchesRegex("Erased, 1024 words blank in [0-9]+\\.[0-9] s"));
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
      {{"--port=sim", "verify", "/nonexistent/file.hex"}, "The file was not opened \n", ""},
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
