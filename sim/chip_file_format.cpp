#include "sim/chip_file_format.h"

#include <cstdio>
#include <istream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "base/failure_message.h"

namespace vestra {

namespace {

constexpr std::uint32_t kCellsPerLine = 8;
constexpr int kWordDigits = 4;
constexpr int kByteDigits = 2;
constexpr std::uint32_t kLargestWord = 0x3FFF;
constexpr std::uint32_t kLargestByte = 0xFF;

constexpr const char* kHeader =
    "# Vestra simulated chip: the memories of the chip in the socket, rewritten\n"
    "# after every job. Words and bytes in hex; a program or eeprom line starts at\n"
    "# the address before its colon. Lines of blank cells (3FFF, FF) are left out.\n";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// One line of 8 cells from `first`, or nothing when all of them are blank.
template <typename Cells>
std::string CellLine(const char* keyword, const Cells& cells, std::uint32_t first,
                     int addressDigits, int cellDigits, std::uint32_t blank) {
  bool allBlank = true;
  std::string line = std::string(keyword) + " " + Hex(first, addressDigits) + ":";
  for (std::uint32_t i = first; i < first + kCellsPerLine; ++i) {
    allBlank = allBlank && cells[i] == blank;
    line += " " + Hex(cells[i], cellDigits);
  }
  return allBlank ? std::string() : line + "\n";
}

class Parser {
 public:
  Parser(const std::string& fileName, PicModel model) : fileName_(fileName) {
    chip_ = SavedChip::Blank(model);
  }

  SavedChip Parse(std::istream& text) {
    std::string line;
    while (std::getline(text, line)) {
      ++lineNumber_;
      ParseLine(line);
    }
    if (text.bad()) {
      throw FailureMessage("The simulated chip file " + fileName_ + " could not be read.");
    }
    return chip_;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw FailureMessage("The simulated chip file " + fileName_ + " is damaged at line " +
                         std::to_string(lineNumber_) + ": " + what + ".");
  }

  void ParseLine(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string token; words >> token && token.front() != '#';) {
      tokens.push_back(token);
    }
    if (tokens.empty()) {
      return;
    }
    const std::string& keyword = tokens[0];
    const std::vector<std::string> values(tokens.begin() + 1, tokens.end());
    if (keyword == "model") {
      ParseModel(values);
    } else if (keyword == "config") {
      Once(keyword);
      ExpectCount(keyword, values, 1, "word");
      chip_.memories.configWord = Number(values[0], kWordDigits, kLargestWord, "a word");
    } else if (keyword == "config2") {
      Once(keyword);
      ExpectCount(keyword, values, 1, "word");
      if (FactsOf(chip_.model).configWords < 2) {
        Fail(std::string("the ") + FactsOf(chip_.model).name + " has no second configuration word");
      }
      chip_.memories.configWord2 = Number(values[0], kWordDigits, kLargestWord, "a word");
    } else if (keyword == "id") {
      Once(keyword);
      ExpectCount(keyword, values, kPicIdLocations, "words");
      for (std::uint32_t i = 0; i < kPicIdLocations; ++i) {
        chip_.memories.idLocations[i] = Number(values[i], kWordDigits, kLargestWord, "a word");
      }
    } else if (keyword == "program") {
      const std::uint32_t first =
          CellLineStart(keyword, values,
                        {kWordDigits, "words", FactsOf(chip_.model).programWords, "program words"});
      for (std::uint32_t i = 0; i < kCellsPerLine; ++i) {
        chip_.memories.program[first + i] =
            Number(values[i + 1], kWordDigits, kLargestWord, "a word");
      }
    } else if (keyword == "eeprom") {
      const std::uint32_t first = CellLineStart(
          keyword, values, {kByteDigits, "bytes", FactsOf(chip_.model).dataBytes, "EEPROM bytes"});
      for (std::uint32_t i = 0; i < kCellsPerLine; ++i) {
        chip_.memories.dataMemory[first + i] =
            static_cast<std::uint8_t>(Number(values[i + 1], kByteDigits, kLargestByte, "a byte"));
      }
    } else {
      Fail("unknown entry '" + keyword +
           "' (expected model, config, config2, id, program or eeprom)");
    }
    if (keyword != "model") {
      memoriesBegun_ = true;
    }
  }

  void ParseModel(const std::vector<std::string>& values) {
    Once("model");
    if (memoriesBegun_) {
      Fail("'model' must come before the memories");
    }
    ExpectCount("model", values, 1, "name");
    const std::optional<PicModel> model = PicModelNamed(values[0]);
    if (!model) {
      const auto models = AllPicModels();
      std::string known = FactsOf(models.front()).name;
      for (std::size_t i = 1; i < models.size(); ++i) {
        known += (i + 1 < models.size() ? ", " : " or ") + std::string(FactsOf(models[i]).name);
      }
      Fail("unknown model '" + values[0] + "' (expected " + known + ")");
    }
    chip_.model = *model;
  }

  // Config, id and model lines each name one thing, which a second line would contradict.
  void Once(const std::string& keyword) {
    const auto [earlier, added] = seenAt_.emplace(keyword, lineNumber_);
    if (!added) {
      Fail("'" + keyword + "' was given already at line " + std::to_string(earlier->second));
    }
  }

  void ExpectCount(const std::string& keyword, const std::vector<std::string>& values,
                   std::size_t count, const char* what) {
    if (values.size() != count) {
      Fail("expected " + std::to_string(count) + " " + what + " after '" + keyword + "', found " +
           std::to_string(values.size()));
    }
  }

  // What a program or eeprom line holds.
  struct CellKind {
    int addressDigits;
    const char* cells;  // "words", "bytes"
    std::uint32_t count;
    const char* memory;  // "program words" or "EEPROM bytes"
  };

  // Checks the address and the cell count of a program or eeprom line and
  // returns the address of its first cell.
  std::uint32_t CellLineStart(const std::string& keyword, const std::vector<std::string>& values,
                              const CellKind& kind) {
    const std::size_t digits = static_cast<std::size_t>(kind.addressDigits);
    if (values.empty() || values[0].size() != digits + 1 || values[0].back() != ':') {
      Fail("expected an address of " + std::to_string(digits) + " hex digits and a colon after '" +
           keyword + "'" + (values.empty() ? std::string() : ", found '" + values[0] + "'"));
    }
    const std::string& address = values[0];
    const std::uint32_t first = Number(address.substr(0, digits), kind.addressDigits,
                                       (1u << (4 * digits)) - 1, "an address");
    if (first % kCellsPerLine != 0) {
      Fail("address " + Hex(first, kind.addressDigits) + " is not a multiple of 8");
    }
    if (first >= kind.count) {
      Fail("address " + Hex(first, kind.addressDigits) + " is past the " +
           std::to_string(kind.count) + " " + kind.memory + " of the " + FactsOf(chip_.model).name);
    }
    Once(keyword + " " + Hex(first, kind.addressDigits));
    if (values.size() != kCellsPerLine + 1) {
      Fail("expected 8 " + std::string(kind.cells) + " after '" + keyword + " " + address +
           "', found " + std::to_string(values.size() - 1));
    }
    return first;
  }

  std::uint32_t Number(const std::string& text, int digits, std::uint32_t largest,
                       const char* what) const {
    std::uint32_t value = 0;
    bool valid = text.size() == static_cast<std::size_t>(digits);
    for (const char c : text) {
      const int digit = HexDigit(c);
      valid = valid && digit >= 0;
      value = value * 16 + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
    }
    if (!valid || value > largest) {
      Fail("'" + text + "' is not " + what + " (" + std::to_string(digits) +
           " hex digits, at most " + Hex(largest, digits) + ")");
    }
    return value;
  }

  const std::string& fileName_;
  SavedChip chip_;
  int lineNumber_ = 0;
  bool memoriesBegun_ = false;
  std::map<std::string, int> seenAt_;
};

}  // namespace

SavedChip SavedChip::Blank(PicModel model) {
  return {model,
          {PicOptions::BlankProgram(),
           {kBlankWord, kBlankWord, kBlankWord, kBlankWord},
           kBlankWord,
           PicOptions::BlankDataMemory()}};
}

SavedChip SavedChip::FactoryNew(PicModel model) {
  const PicOptions options = PicOptions::FactoryNew(model);
  return {model,
          {options.program, options.idLocations, options.configWord, options.dataMemory,
           options.configWord2}};
}

PicOptions SavedChip::Options() const {
  PicOptions options;
  options.model = model;
  options.program = memories.program;
  options.idLocations = memories.idLocations;
  options.configWord = memories.configWord;
  options.dataMemory = memories.dataMemory;
  options.configWord2 = memories.configWord2;
  return options;
}

std::string ChipFileText(const SavedChip& chip) {
  const PicMemories& memories = chip.memories;
  std::string text = kHeader;
  text += std::string("model ") + FactsOf(chip.model).name + "\n";
  text += "config " + Hex(memories.configWord, kWordDigits) + "\n";
  if (FactsOf(chip.model).configWords > 1) {
    text += "config2 " + Hex(memories.configWord2, kWordDigits) + "\n";
  }
  text += "id";
  for (const std::uint32_t word : memories.idLocations) {
    text += " " + Hex(word, kWordDigits);
  }
  text += "\n";
  for (std::uint32_t first = 0; first < FactsOf(chip.model).programWords; first += kCellsPerLine) {
    text += CellLine("program", memories.program, first, kWordDigits, kWordDigits, kBlankWord);
  }
  for (std::uint32_t first = 0; first < FactsOf(chip.model).dataBytes; first += kCellsPerLine) {
    text +=
        CellLine("eeprom", memories.dataMemory, first, kByteDigits, kByteDigits, kBlankDataByte);
  }
  return text;
}

SavedChip ParseChipFile(std::istream& text, const std::string& fileName, PicModel modelIfUnnamed) {
  return Parser(fileName, modelIfUnnamed).Parse(text);
}

}  // namespace vestra
