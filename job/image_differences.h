#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/chip_table.h"
#include "hexfile/chip_image.h"
#include "job/chip_memories.h"

namespace vestra {

// A cell where the chip does not hold what the file gives.
struct Difference {
  Memory memory;
  std::size_t index;  // the cell within its memory
  std::uint32_t file;
  std::uint32_t chip;
};

// Every difference between a file and a chip, memory after memory in the
// order of kMemories, each in address order.
class ImageDifferences {
 public:
  ImageDifferences() = default;
  explicit ImageDifferences(std::vector<Difference> list) : list_(std::move(list)) {}

  const std::vector<Difference>& List() const { return list_; }
  bool Empty() const { return list_.empty(); }
  std::size_t Count(Memory memory) const;
  // Whether the cell is one of the differences.
  bool Differs(Memory memory, std::size_t index) const;
  // The position in List() of the first difference after the cell, or of the
  // last one before it; empty when there is none that way.
  std::optional<std::size_t> Next(Memory memory, std::size_t index) const;
  std::optional<std::size_t> Previous(Memory memory, std::size_t index) const;

 private:
  std::vector<Difference> list_;
};

// Compares what VERIFY compares: every program word of the chip, and the ID
// locations, configuration word (on the bits the chip implements) and data
// EEPROM bytes that the file sets.
ImageDifferences CompareImages(const ChipImage& file, const ChipImage& chip,
                               const ChipDescription& description);

// True for the failure texts of a comparison that found a cell other than
// the file gives, after which a list of every difference is worth reading.
bool IsDifferenceFailure(const std::string& failureText);

}  // namespace vestra
