#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace vestra {

// One memory of an emulated chip, as large as the largest part of any family
// the simulator knows. A smaller part addresses only the cells at its start; the
// rest stay blank. Any array of the same cells that fits (a program image of the
// host's size) converts to it, filling the cells past its end with `Blank`.
template <typename Cell, std::size_t Capacity, Cell Blank>
class EmulatedCells {
 public:
  EmulatedCells() { cells_.fill(Blank); }
  // Implicit, so that a host's image can be given where the chip's memory is asked for.
  template <std::size_t Count>
  requires(Count <= Capacity) EmulatedCells(const std::array<Cell, Count>& first)
      : EmulatedCells() {
    std::copy(first.begin(), first.end(), cells_.begin());
  }

  Cell& operator[](std::size_t index) { return cells_[index]; }
  const Cell& operator[](std::size_t index) const { return cells_[index]; }
  static constexpr std::size_t size() { return Capacity; }
  auto begin() { return cells_.begin(); }
  auto end() { return cells_.end(); }
  auto begin() const { return cells_.begin(); }
  auto end() const { return cells_.end(); }
  void fill(Cell value) { cells_.fill(value); }
  bool operator==(const EmulatedCells&) const = default;

 private:
  std::array<Cell, Capacity> cells_;
};

}  // namespace vestra
