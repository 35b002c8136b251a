#include "job/config_word.h"

#include <gtest/gtest.h>

#include "job/input_file.h"

namespace vestra {
namespace {

TEST(ConfigWordTest, SettingsToConfigurationWord) {
  struct Case {
    std::int32_t oscillator, watchdog, powerUp, protection;
    std::uint32_t word;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0x10},   // LP, nothing checked
      {1, 1, 1, 0, 0x1D},   // XT with both timers
      {1, 0, 0, 0, 0x11},   // XT, nothing checked
      {2, 0, 0, 1, 0x02},   // HS, code protection only
      {3, 1, 1, 1, 0x0F},   // RC, everything checked
      {-1, 0, 0, 0, 0x10},  // no oscillator checked counts as LP
      {7, 0, 0, 0, 0x10},   // out of range likewise
      {1, 2, 5, -1, 0x0D},  // any non-zero value is checked
  };
  for (const auto& c : cases) {
    DialogFields fields;
    fields.oscillator = c.oscillator;
    fields.watchdogTimer = c.watchdog;
    fields.powerUpTimer = c.powerUp;
    fields.codeProtection = c.protection;
    EXPECT_EQ(ConfigWordFromFields(fields), c.word)
        << c.oscillator << c.watchdog << c.powerUp << c.protection;
  }
}

TEST(ConfigWordTest, InputFormatIsInh16mOnlyWhenChosen) {
  for (auto [choice, format] : {std::pair{0, InputFormat::Inh8m},
                                {1, InputFormat::Inh16m},
                                {-1, InputFormat::Inh8m},
                                {2, InputFormat::Inh8m}}) {
    DialogFields fields;
    fields.formatChoice = choice;
    EXPECT_EQ(InputFormatFromFields(fields), format) << choice;
  }
}

TEST(FileNameTest, FirstCharactersCountsCharactersNotBytes) {
  EXPECT_EQ(FirstCharacters(std::string(100, 'a'), 100), std::string(100, 'a'));
  EXPECT_EQ(FirstCharacters(std::string(101, 'a'), 100), std::string(100, 'a'));
  EXPECT_EQ(FirstCharacters("", 100), "");
  // Two-byte characters: never cut in the middle of one.
  std::string cyrillic;
  for (int i = 0; i < 60; ++i) {
    cyrillic += "ж";
  }
  const auto cut = FirstCharacters(cyrillic + "x", 50);
  EXPECT_EQ(cut.size(), 100u);
  EXPECT_EQ(cut, cyrillic.substr(0, 100));
}

}  // namespace
}  // namespace vestra
