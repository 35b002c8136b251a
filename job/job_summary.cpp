#include "job/job_summary.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "base/hex_value.h"
#include "job/config_word_description.h"

namespace vestra {

namespace {
std::string Words(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " word" : " words");
}

std::string Seconds(std::uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u s", static_cast<unsigned>(ms / 1000),
                static_cast<unsigned>(ms % 1000 / 100));
  return text;
}
}  // namespace

std::string SummaryLine(const JobSummary& summary) {
  std::vector<std::string> parts;
  if (summary.wordsBlank) {
    parts.push_back("erased, " + Words(*summary.wordsBlank) + " blank");
  }
  if (summary.wordsWritten > 0) {
    parts.push_back("programmed " + Words(summary.wordsWritten));
  }
  if (summary.wordsVerified > 0) {
    parts.push_back("verified " + Words(summary.wordsVerified));
  }
  if (summary.idsWritten > 0) {
    parts.push_back(std::to_string(summary.idsWritten) + " ID location" +
                    (summary.idsWritten == 1 ? "" : "s"));
  }
  if (summary.eepromBytesWritten > 0) {
    parts.push_back(std::to_string(summary.eepromBytesWritten) + " EEPROM byte" +
                    (summary.eepromBytesWritten == 1 ? "" : "s"));
  }
  if (summary.configWordWritten) {
    parts.push_back("configuration word " + HexValue(*summary.configWordWritten) + " (" +
                    DescribeConfigWord(*summary.configWordWritten, summary.configLayout) + ")");
  }
  std::string line;
  for (const auto& part : parts) {
    line += (line.empty() ? "" : ", ") + part;
  }
  if (summary.readInto) {
    line += (line.empty() ? "read the chip into " : ", read into ") + *summary.readInto;
  }
  if (line.empty()) {
    line = "nothing done";
  }
  line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  const std::string chip = summary.detectedChip.empty() ? "" : summary.detectedChip + ": ";
  return chip + line + " in " + Seconds(summary.elapsedMs);
}

}  // namespace vestra
