#include "cli/cli_options.h"

#include "cli/cli_controls.h"
#include "tests/support/recorded_sequence.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

CliOptions Parsed(std::vector<std::string> arguments) {
  const auto parse = ParseCliOptions(arguments);
  EXPECT_TRUE(parse.options) << parse.error;
  return parse.options.value_or(CliOptions{});
}

TEST(CliOptionsTest, DefaultsAreXtInh8mAndTheFirstPort) {
  const auto options = Parsed({"program", "a.hex"});
  EXPECT_EQ(options.fields.mode, 0);
  EXPECT_EQ(options.fields.fileName, "a.hex");
  EXPECT_EQ(options.fields.oscillator, 1);
  EXPECT_EQ(options.fields.formatChoice, 0);
  EXPECT_EQ(
      options.fields.watchdogTimer + options.fields.powerUpTimer + options.fields.codeProtection,
      0);
  EXPECT_EQ(options.port, "/dev/parport0");
  EXPECT_FALSE(options.quiet);
  EXPECT_STREQ(options.job.chip->commandName, "16f84");
}

TEST(CliOptionsTest, ModernDefaultsAndTheSwitchesToTheDialogsJob) {
  const auto modern = Parsed({"program", "a.hex"});
  EXPECT_TRUE(modern.job.wholeFile);
  EXPECT_TRUE(modern.job.onlyUsedWords);
  EXPECT_FALSE(modern.job.settingsOverFileConfig);
  const auto dialogs = Parsed({"--code-only", "--all-words", "program", "a.hex"});
  EXPECT_FALSE(dialogs.job.wholeFile);
  EXPECT_FALSE(dialogs.job.onlyUsedWords);
  for (const char* setting : {"--osc=hs", "--wdt", "--pwrt", "--cp"}) {
    EXPECT_TRUE(Parsed({setting, "program", "a.hex"}).job.settingsOverFileConfig) << setting;
  }
}

TEST(CliOptionsTest, OperationsWithAndWithoutAFile) {
  struct Case {
    std::vector<std::string> arguments;
    CliOperation operation;
    std::int32_t mode;
    std::string file;
  };
  const Case cases[] = {
      {{"program", "a.hex"}, CliOperation::Job, 0, "a.hex"},
      {{"erase", "a.hex"}, CliOperation::Job, 2, "a.hex"},
      {{"erase"}, CliOperation::Job, 2, ""},
      {{"read", "out.hex"}, CliOperation::Read, -1, "out.hex"},
      {{"info"}, CliOperation::Info, -1, ""},
      {{"off"}, CliOperation::Off, -1, ""},
      {{"show", "a.hex"}, CliOperation::Show, -1, "a.hex"},
      {{"show"}, CliOperation::Show, -1, ""},
      {{"adapters"}, CliOperation::Adapters, -1, ""},
  };
  for (const Case& c : cases) {
    const auto options = Parsed(c.arguments);
    EXPECT_EQ(options.operation, c.operation) << c.arguments[0];
    EXPECT_EQ(options.fields.mode, c.mode) << c.arguments[0];
    EXPECT_EQ(options.fields.fileName, c.file) << c.arguments[0];
  }
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"info", "a.hex"},
                                              {"read"},
                                              {"off", "x"},
                                              {"show", "a", "b"},
                                              {"erase", "a", "b"},
                                              {"adapters", "x"}}) {
    EXPECT_FALSE(ParseCliOptions(bad).options) << bad[0];
  }
  EXPECT_EQ(ParseCliOptions({"show", "--chip"}).error,
            "option --chip needs a value (show without FILE shows the chip in the socket)");
}

TEST(CliOptionsTest, SwitchesToTheDialogsJobGiveItAccessForAccess) {
  const auto options = Parsed({"--all-words", "--code-only", "--chip", "16c84", "--wdt", "program",
                               testing::FixturePath("program_inh8m.hex")});
  CliControls controls(options.fields, options.job);
  const testing::SequenceRun run = testing::RunRecordedJob(controls);
  EXPECT_EQ(run.outcome, JobOutcome::Completed);
  EXPECT_EQ(run.accesses, testing::kRecordedAccesses);
  EXPECT_EQ(run.digest, testing::kRecordedDigest);
}

TEST(CliOptionsTest, ChipByItsNames) {
  for (const auto& [given, chip] : {std::pair{"16f84", "16f84"},
                                    {"16f84a", "16f84"},
                                    {"16F84A", "16f84"},
                                    {"16f83", "16f83"},
                                    {"16c84", "16c84"},
                                    {"16C84", "16c84"},
                                    {"pic16f83", "16f83"}}) {
    EXPECT_STREQ(Parsed({"--chip", given, "program", "a.hex"}).job.chip->commandName, chip);
    EXPECT_STREQ(Parsed({std::string("--chip=") + given, "program", "a.hex"}).job.chip->commandName,
                 chip);
  }
  EXPECT_FALSE(ParseCliOptions({"--chip=16f877", "program", "a.hex"}).options);
}

TEST(CliOptionsTest, TheChipIsDetectedUnlessNamedAndANamedOneIsChecked) {
  struct Case {
    std::vector<std::string> arguments;
    const char* chip;
    ChipChoice choice;
  };
  const Case cases[] = {
      {{"program", "a.hex"}, "16f84", ChipChoice::Detected},
      {{"--chip", "16f628a", "--chip=auto", "program", "a.hex"}, "16f84", ChipChoice::Detected},
      {{"--chip=16f88", "info"}, "16f88", ChipChoice::Checked},
      {{"--chip", "16f648a", "read", "b.hex"}, "16f648a", ChipChoice::Checked},
  };
  for (const Case& c : cases) {
    const CliOptions options = Parsed(c.arguments);
    EXPECT_STREQ(options.job.chip->commandName, c.chip) << c.arguments[0];
    EXPECT_EQ(options.job.chipChoice, c.choice) << c.arguments[0];
  }
  EXPECT_EQ(ParseCliOptions({"--chip=16f877", "info"}).error,
            "unknown chip '16f877' (use auto, 16f84, 16f83, 16c84, 16f627a, 16f628a, 16f648a, "
            "16f87, 16f88, 12f629, 12f675, 16f630, 16f676, 16f873a, 16f874a, 16f876a, 16f877a)");
}

TEST(CliOptionsTest, CalibrationOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::uint32_t> osccal;
    bool lost, fromFile;
  };
  const Case cases[] = {
      {{}, std::nullopt, false, false},
      {{"--osccal", "0x3454"}, 0x3454, false, false},
      {{"--osccal=37ff"}, 0x37FF, false, false},
      {{"--osccal-lost"}, std::nullopt, true, false},
      {{"--osccal-from-file"}, std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"program", "a.hex"});
    const CalibrationChoice choice = Parsed(arguments).job.calibration;
    EXPECT_EQ(choice.osccal, c.osccal) << arguments[0];
    EXPECT_EQ(choice.lostAccepted, c.lost) << arguments[0];
    EXPECT_EQ(choice.fileWins, c.fromFile) << arguments[0];
  }
  // Only a RETLW is an OSCCAL word.
  for (const char* refused : {"0x3FFF", "0x3854", "0x0054", "3454,1", "x"}) {
    EXPECT_EQ(ParseCliOptions({"--osccal", refused, "program", "a.hex"}).error,
              std::string("bad OSCCAL word '") + refused +
                  "' (use the RETLW the chip's label gives, 0x34NN: 3400 to 37FF)");
  }
}

TEST(CliOptionsTest, RawConfigurationWords) {
  struct Case {
    const char* value;
    std::optional<std::uint32_t> word, word2;  // both empty: refused
  };
  const Case cases[] = {
      {"3F69", 0x3F69, std::nullopt},
      {"0x3f18,0x3FFC", 0x3F18, 0x3FFC},
      {"0", 0, std::nullopt},
      {"4000", std::nullopt, std::nullopt},
      {"3F69,", std::nullopt, std::nullopt},
      {",3FFF", std::nullopt, std::nullopt},
      {"3G69", std::nullopt, std::nullopt},
      {"0x", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const CliParse parse = ParseCliOptions({"--config", c.value, "program", "a.hex"});
    if (!c.word) {
      EXPECT_FALSE(parse.options) << c.value;
      continue;
    }
    ASSERT_TRUE(parse.options) << c.value << ": " << parse.error;
    EXPECT_EQ(parse.options->job.config, c.word) << c.value;
    EXPECT_EQ(parse.options->job.config2, c.word2) << c.value;
  }
}

TEST(CliOptionsTest, EverySettingInBothForms) {
  const auto spaced = Parsed({"--osc", "hs", "--wdt", "--pwrt", "--cp", "--format", "inh16m",
                              "--port", "sim", "--trace", "t.txt", "--quiet", "erase", "b.hex"});
  const auto joined = Parsed({"--osc=hs", "--wdt", "--pwrt", "--cp", "--format=inh16m",
                              "--port=sim", "--trace=t.txt", "--quiet", "erase", "b.hex"});
  for (const auto& options : {spaced, joined}) {
    EXPECT_EQ(options.fields.oscillator, 2);
    EXPECT_EQ(options.fields.watchdogTimer, 1);
    EXPECT_EQ(options.fields.powerUpTimer, 1);
    EXPECT_EQ(options.fields.codeProtection, 1);
    EXPECT_EQ(options.fields.formatChoice, 1);
    EXPECT_EQ(options.fields.mode, 2);
    EXPECT_EQ(options.port, "sim");
    EXPECT_EQ(options.traceFile, "t.txt");
    EXPECT_TRUE(options.quiet);
  }
  EXPECT_EQ(Parsed({"verify", "--", "-odd.hex"}).fields.fileName, "-odd.hex");
  EXPECT_EQ(Parsed({"--port=sim:chip.txt", "--trace=t.txt", "verify", "a.hex"}).port,
            "sim:chip.txt")
      << "a simulated chip kept in a file traces as well";
}

TEST(CliOptionsTest, AnFtdiPortWithAnAdapterInBothForms) {
  for (const auto& options : {Parsed({"--port", "ftdi:A5", "--adapter", "mine", "off"}),
                              Parsed({"--port=ftdi:A5", "--adapter=mine", "off"})}) {
    EXPECT_EQ(options.port, "ftdi:A5");
    EXPECT_EQ(options.adapter, "mine");
  }
  EXPECT_EQ(Parsed({"off"}).adapter, "") << "the port's own default";
  EXPECT_FALSE(ParseCliOptions({"--adapter"}).options);
}

TEST(CliOptionsTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"program"},
      {"program", "a.hex", "b.hex"},
      {"burn", "a.hex"},
      {"--osc", "xx", "program", "a.hex"},
      {"--format=hex", "program", "a.hex"},
      {"--osc"},
      {"--wdt=1", "program", "a.hex"},
      {"--bogus", "program", "a.hex"},
      {"-x", "program", "a.hex"},
      {"--trace=t.txt", "program", "a.hex"},  // a real port has no trace
      {"--all", "program", "a.hex"},          // only verify lists differences
      {"--all=1", "verify", "a.hex"},
  };
  for (const auto& arguments : cases) {
    const auto parse = ParseCliOptions(arguments);
    EXPECT_FALSE(parse.options) << ::testing::PrintToString(arguments);
    EXPECT_FALSE(parse.error.empty());
  }
}

TEST(CliOptionsTest, HelpAndVersionNeedNothingElse) {
  EXPECT_TRUE(Parsed({"--help"}).help);
  EXPECT_TRUE(Parsed({"-h"}).help);
  EXPECT_TRUE(Parsed({"--version"}).version);
}

}  // namespace
}  // namespace vestra
