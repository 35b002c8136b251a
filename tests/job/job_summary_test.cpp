#include "job/job_summary.h"

#include <gtest/gtest.h>

#include "job/config_word_description.h"

namespace vestra {
namespace {

TEST(JobSummaryTest, ConfigurationWordInWords) {
  struct Case {
    const char* chip;
    std::uint32_t word;
    const char* words;
  };
  const Case cases[] = {
      {"16c84", 0x10, "LP oscillator, watchdog off, power-up timer off, code protection off"},
      {"16c84", 0x1D, "XT oscillator, watchdog on, power-up timer on, code protection off"},
      {"16c84", 0x02, "HS oscillator, watchdog off, power-up timer off, code protection on"},
      {"16c84", 0x0F, "RC oscillator, watchdog on, power-up timer on, code protection on"},
      {"16f84", 0x3FF9, "XT oscillator, watchdog off, power-up timer off, code protection off"},
      {"16f84", 0x3FF5, "XT oscillator, watchdog on, power-up timer on, code protection off"},
      {"16f84", 0x000A, "HS oscillator, watchdog off, power-up timer off, code protection on"},
      {"16f84", 0x3FEA, "HS oscillator, watchdog off, power-up timer off, code protection on"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescribeConfigWord(c.word, FindChip(c.chip)->config), c.words) << c.word;
  }
}

TEST(JobSummaryTest, OneLineForWhatEachKindOfJobDid) {
  JobSummary verify;
  verify.wordsVerified = 1024;
  verify.elapsedMs = 1999;
  JobSummary erase;
  erase.wordsBlank = 1024;
  erase.elapsedMs = 40;
  JobSummary program;
  program.wordsWritten = 1024;
  program.wordsVerified = 1024;
  program.configWordWritten = 0x3FF9;
  program.elapsedMs = 27'950;
  struct Case {
    JobSummary summary;
    const char* line;
  };
  const Case cases[] = {
      {verify, "Verified 1024 words in 1.9 s"},
      {erase, "Erased, 1024 words blank in 0.0 s"},
      {program,
       "Programmed 1024 words, verified 1024 words, configuration word 0x3FF9 (XT oscillator, "
       "watchdog off, power-up timer off, code protection off) in 27.9 s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SummaryLine(c.summary), c.line);
  }
}

}  // namespace
}  // namespace vestra
