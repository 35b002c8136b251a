// The application's command line: file name, port and the switches that end
// the program at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace vestra {
namespace {

TEST(CommandLineTest, TakesTheFirstFileNameAndThePort) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> fileName;
    std::string port;
  };
  const std::string parport = "/dev/parport0";
  const Case cases[] = {
      {{}, std::nullopt, parport},
      {{"blink.hex"}, "blink.hex", parport},
      {{"my programs/blink 2.hex"}, "my programs/blink 2.hex", parport},
      {{"", "blink.hex"}, "blink.hex", parport},  // an empty argument does not count
      {{""}, std::nullopt, parport},
      {{"first.hex", "second.hex"}, "first.hex", parport},
      // On Linux a leading slash starts an absolute path, not a switch.
      {{"/home/ann/blink.hex"}, "/home/ann/blink.hex", parport},
      {{"/x", "blink.hex"}, "/x", parport},
      // Switches alone name no file; unknown ones and a lone "-" are ignored.
      {{"-x"}, std::nullopt, parport},
      {{"-"}, std::nullopt, parport},
      {{"--unknown", "-q", "blink.hex", "--other=1"}, "blink.hex", parport},
      {{"--port=sim"}, std::nullopt, "sim"},
      {{"--port", "/dev/parport1", "blink.hex"}, "blink.hex", "/dev/parport1"},
      {{"blink.hex", "--port", "sim"}, "blink.hex", "sim"},
      {{"--port=sim", "--port=/dev/parport2"}, std::nullopt, "/dev/parport2"},
      {{"-port=sim"}, std::nullopt, parport},
      // A port switch without a port leaves the default.
      {{"--port"}, std::nullopt, parport},
      {{"--port="}, std::nullopt, parport},
      {{"--port", "", "blink.hex"}, "blink.hex", parport},
      // After "--" a name may begin with "-".
      {{"--", "-odd.hex", "--port=sim"}, "-odd.hex", parport},
  };
  for (const Case& c : cases) {
    const StartupArguments parsed = ParseStartupArguments(c.arguments);
    std::string shown;
    for (const std::string& argument : c.arguments) {
      shown += "[" + argument + "]";
    }
    EXPECT_EQ(parsed.fileName, c.fileName) << shown;
    EXPECT_EQ(parsed.port, c.port) << shown;
    EXPECT_FALSE(parsed.help) << shown;
    EXPECT_FALSE(parsed.version) << shown;
  }
}

TEST(CommandLineTest, HelpAndVersionAreAskedForAnywhere) {
  EXPECT_TRUE(ParseStartupArguments({"--help"}).help);
  EXPECT_TRUE(ParseStartupArguments({"blink.hex", "-h"}).help);
  const StartupArguments both = ParseStartupArguments({"--version", "blink.hex", "--help"});
  EXPECT_TRUE(both.version);
  EXPECT_TRUE(both.help);
  EXPECT_EQ(both.fileName, "blink.hex");

  EXPECT_EQ(StartupVersion(), "vestra 1.02\n");
  const std::string usage = StartupUsage();
  EXPECT_TRUE(usage.starts_with("Usage: vestra [--port=PORT] [FILE]\n"));
  for (const char* line : {"\n  FILE ", "\n  --port=PORT ", "\n  -h, --help ", "\n  --version "}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vestra
