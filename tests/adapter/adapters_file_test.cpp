// Adapters as data: the built-in maps, and a user's adapters.ini with the line
// of its first fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adapter/adapters_file.h"
#include "base/failure_message.h"
#include "device/port_lines.h"

namespace vestra {
namespace {

using ::testing::HasSubstr;

TEST(AdaptersFileTest, TheClassicMapWritesTheParallelPortsOwnIdleValue) {
  EXPECT_EQ(OutputByte(kClassicPins, kIdleLevels), kLinesIdle);
  const AdapterDescription* direct = FindAdapter(BuiltInAdapters(), kFt232rDirectAdapterName);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(OutputByte(direct->pins, kIdleLevels), 0x00);
  EXPECT_EQ(OutputByte(direct->pins, LineLevels{true, true, true, true}), 0x0F);
  EXPECT_EQ(FindAdapter(BuiltInAdapters(), kFt232rAdapterName)->kind, InterfaceKind::FtdiBitBang);
  EXPECT_EQ(FindAdapter(BuiltInAdapters(), kParallelAdapterName)->pins, kClassicPins);
}

TEST(AdaptersFileTest, SectionsBecomeAdaptersWithTheirSenses) {
  const auto adapters = ParseAdapters(
      "# two boards of mine\n"
      "[bench-board]\n"
      "interface = ftdi\n"
      "data-out = ~4\n"
      "clock = 7\n"
      "supply = ~0\n"
      "vpp = 5\n"
      "data-in = 2\n"
      "\n"
      "; the old one\n"
      "[old_lpt]\r\n"
      "interface=parallel\r\n"
      "data-out=~0\r\nclock=~1\r\nsupply=~2\r\nvpp=~3\r\ndata-in=~6\r\n",
      "adapters.ini");
  ASSERT_EQ(adapters.size(), 2u);
  EXPECT_EQ(adapters[0].name, "bench-board");
  EXPECT_EQ(adapters[0].kind, InterfaceKind::FtdiBitBang);
  EXPECT_EQ(adapters[0].pins, (PinMap{{4, true}, {7, false}, {0, true}, {5, false}, {2, false}}));
  EXPECT_EQ(adapters[0].origin, "adapters.ini line 2");
  EXPECT_EQ(PinMapText(adapters[0].pins), "data-out=~4 clock=7 supply=~0 vpp=5 data-in=2");
  EXPECT_EQ(adapters[1].kind, InterfaceKind::ParallelPort);
  EXPECT_EQ(adapters[1].pins, kClassicPins);
}

TEST(AdaptersFileTest, ADamagedEntryIsRefusedWithItsLine) {
  const std::string good = "interface = ftdi\ndata-out = 0\nclock = 1\nsupply = 2\nvpp = 3\n";
  struct Case {
    std::string text;
    const char* where;
    const char* why;
  };
  const Case cases[] = {
      {"[a]\n" + good + "data-in = 8\n", "line 7", "bit from 0 to 7"},
      {"[a]\n" + good + "data-in = ~x\n", "line 7", "bit from 0 to 7"},
      {"[a]\n" + good + "data-in = 6\nclok = 1\n", "line 8", "'clok' is not a setting"},
      {"[a]\n" + good, "line 1", "data-in pin"},
      {"[a]\ninterface = usb\n", "line 2", "ftdi or parallel"},
      {"clock = 1\n", "line 1", "before the first"},
      {"[a\n", "line 1", "ends with ]"},
      {"[ft232r]\n", "line 1", "built-in"},
      {"[a]\n" + good + "data-in = 6\n[a]\n", "line 8", "twice"},
      {"[a b]\n", "line 1", "letters, digits"},
      {"[a]\nclock\n", "line 2", "key = value"},
      {"[a]\n" + good + "data-in = 3\n", "line 1", "data-in shares bit 3 with vpp"},
      {"[a]\ninterface = ftdi\ndata-out = 0\nclock = 0\nsupply = 2\nvpp = 3\ndata-in = 6\n",
       "line 1", "data-out and clock share bit 0"},
      {"[a]\n" + good + "data-in = 6\nvpp = 5\n", "line 8", "vpp pin is given twice"},
      {"[a]\n" + good + "interface = parallel\n", "line 7", "interface is given twice"},
      {"[a]\ninterface = parallel\ndata-out = 0\nclock = 1\nsupply = 2\nvpp = 3\n"
       "data-in = 2\n",
       "line 1", "status bit from 3 to 7"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.text);
    try {
      ParseAdapters(row.text, "/home/me/.config/Lod/adapters.ini");
      ADD_FAILURE() << "accepted";
    } catch (const FailureMessage& failure) {
      EXPECT_EQ(failure.Text(), kAdaptersFileDamaged);
      EXPECT_THAT(failure.Detail(),
                  HasSubstr(std::string("/home/me/.config/Lod/adapters.ini ") + row.where + ":"));
      EXPECT_THAT(failure.Detail(), HasSubstr(row.why));
    }
  }
}

TEST(AdaptersFileTest, AMissingFileLeavesTheBuiltInAdapters) {
  EXPECT_EQ(LoadAdapters("/nonexistent/adapters.ini").size(), BuiltInAdapters().size());
}

}  // namespace
}  // namespace vestra
