#include "hexfile/hex_writer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace vestra {

namespace {

constexpr std::uint32_t kDataRecord = 0;
constexpr const char* kEndOfFileLine = ":00000001FF\n";

// One memory as the file sees it: consecutive word addresses from `first`,
// with nothing to write where a cell is empty.
struct FileMemory {
  std::uint32_t first = 0;
  std::vector<std::optional<std::uint16_t>> cells;
};

class RecordWriter {
 public:
  RecordWriter(InputFormat format, std::string& text)
      : byteLayout_(format == InputFormat::Inh8m), text_(text) {}

  // Every run of present cells, cut into records of at most kWordsPerRecord.
  void Memory(const FileMemory& memory) {
    std::size_t i = 0;
    while (i < memory.cells.size()) {
      if (!memory.cells[i]) {
        ++i;
        continue;
      }
      std::vector<std::uint16_t> words;
      const std::size_t start = i;
      while (i < memory.cells.size() && memory.cells[i] && words.size() < kWordsPerRecord) {
        words.push_back(*memory.cells[i]);
        ++i;
      }
      Record(memory.first + static_cast<std::uint32_t>(start), words);
    }
  }

 private:
  // INH8M counts and addresses bytes, low byte first; INH16M counts and
  // addresses words, high byte first. Every address written fits 16 bits.
  void Record(std::uint32_t wordAddress, const std::vector<std::uint16_t>& words) {
    const std::uint32_t scale = byteLayout_ ? 2 : 1;
    const auto count = static_cast<std::uint32_t>(words.size()) * scale;
    const std::uint32_t address = wordAddress * scale;
    sum_ = 0;
    text_ += ':';
    Byte(count);
    Byte(address >> 8);
    Byte(address & 0xFF);
    Byte(kDataRecord);
    for (const std::uint16_t word : words) {
      const std::uint32_t high = word >> 8;
      const std::uint32_t low = word & 0xFF;
      Byte(byteLayout_ ? low : high);
      Byte(byteLayout_ ? high : low);
    }
    Byte((0x100 - (sum_ & 0xFF)) & 0xFF);
    text_ += '\n';
  }

  void Byte(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    sum_ += value;
    text_ += kDigits[(value >> 4) & 0xF];
    text_ += kDigits[value & 0xF];
  }

  bool byteLayout_;
  std::string& text_;
  std::uint32_t sum_ = 0;
};

FileMemory ProgramMemory(const ChipImage& image, const ChipSpace& space) {
  FileMemory memory{0, {}};
  const std::size_t words = std::min(space.programWords, image.program.size());
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint32_t word = image.program[i];
    memory.cells.push_back(word == kBlankWord ? std::nullopt
                                              : std::optional(static_cast<std::uint16_t>(word)));
  }
  return memory;
}

FileMemory IdLocations(const ChipImage& image) {
  FileMemory memory{kIdLocationsAddress, {}};
  for (const auto& id : image.ids) {
    memory.cells.push_back(id ? std::optional(static_cast<std::uint16_t>(*id)) : std::nullopt);
  }
  return memory;
}

FileMemory ConfigurationWord(const ChipImage& image) {
  FileMemory memory{kConfigWordFileAddress, {}};
  if (image.config || image.config2) {
    memory.cells.push_back(image.config ? std::optional(static_cast<std::uint16_t>(*image.config))
                                        : std::nullopt);
  }
  if (image.config2) {
    memory.cells.push_back(static_cast<std::uint16_t>(*image.config2));
  }
  return memory;
}

FileMemory DataEeprom(const ChipImage& image, const ChipSpace& space) {
  FileMemory memory{kEepromFileAddress, {}};
  const std::size_t bytes = std::min(space.eepromBytes, image.eeprom.size());
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto& byte = image.eeprom[i];
    memory.cells.push_back(byte ? std::optional<std::uint16_t>(*byte) : std::nullopt);
  }
  return memory;
}

}  // namespace

std::string HexFileText(const ChipImage& image, const ChipSpace& space, InputFormat format) {
  std::string text;
  RecordWriter writer(format, text);
  writer.Memory(ProgramMemory(image, space));
  writer.Memory(IdLocations(image));
  writer.Memory(ConfigurationWord(image));
  writer.Memory(DataEeprom(image, space));
  text += kEndOfFileLine;
  return text;
}

}  // namespace vestra
