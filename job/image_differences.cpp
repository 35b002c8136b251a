#include "job/image_differences.h"

#include <algorithm>

#include "device/device_operations.h"

namespace vestra {

namespace {

// Orders cells as List() does: by memory, then by index.
bool Before(Memory memoryA, std::size_t indexA, Memory memoryB, std::size_t indexB) {
  if (memoryA != memoryB) {
    return static_cast<int>(memoryA) < static_cast<int>(memoryB);
  }
  return indexA < indexB;
}

}  // namespace

std::size_t ImageDifferences::Count(Memory memory) const {
  return static_cast<std::size_t>(std::count_if(
      list_.begin(), list_.end(), [memory](const Difference& d) { return d.memory == memory; }));
}

bool ImageDifferences::Differs(Memory memory, std::size_t index) const {
  return std::any_of(list_.begin(), list_.end(),
                     [&](const Difference& d) { return d.memory == memory && d.index == index; });
}

std::optional<std::size_t> ImageDifferences::Next(Memory memory, std::size_t index) const {
  for (std::size_t n = 0; n < list_.size(); ++n) {
    if (Before(memory, index, list_[n].memory, list_[n].index)) {
      return n;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> ImageDifferences::Previous(Memory memory, std::size_t index) const {
  for (std::size_t n = list_.size(); n-- > 0;) {
    if (Before(list_[n].memory, list_[n].index, memory, index)) {
      return n;
    }
  }
  return std::nullopt;
}

ImageDifferences CompareImages(const ChipImage& file, const ChipImage& chip,
                               const ChipDescription& description) {
  std::vector<Difference> list;
  for (const Memory memory : kMemories) {
    // Only the configuration bits the chip implements read back as written.
    for (std::size_t index = 0; index < CellCount(memory, description); ++index) {
      const std::uint32_t compared = memory != Memory::Config ? ~std::uint32_t{0}
                                     : index == 0             ? description.config.implementedBits
                                                  : description.family->config2Implemented;
      const auto wanted = CellValue(file, memory, index);
      if (!wanted) {
        continue;
      }
      const std::uint32_t read = CellValue(chip, memory, index).value_or(BlankValue(memory));
      if ((read & compared) != (*wanted & compared)) {
        list.push_back({memory, index, *wanted, read});
      }
    }
  }
  return ImageDifferences(std::move(list));
}

bool IsDifferenceFailure(const std::string& failureText) {
  for (const char* text :
       {kVerifyFailed, kIdLocationVerifyFailed, kConfigWordVerifyFailed, kEepromVerifyFailed}) {
    if (failureText == text) {
      return true;
    }
  }
  return false;
}

}  // namespace vestra
