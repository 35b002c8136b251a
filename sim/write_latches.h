#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/hex_value.h"
#include "sim/emulated_pic.h"

namespace vestra {

// The write latches of a family that programs a group of words at a time:
// `Slots` word latches, each load filling the one the counter's low bits
// select, and the data byte latch beside them. A latch not loaded holds the
// erased value (0x3FFF, 0xFF).
template <std::uint32_t Slots>
struct WriteLatches {
  static constexpr std::uint32_t kSlots = Slots;
  static constexpr std::uint32_t kSlotMask = Slots - 1;

  WriteLatches() { Reset(); }
  void Reset() {
    words.fill(kBlankWord);
    dataByte = kBlankDataByte;
  }
  std::uint32_t& WordFor(std::uint32_t address) { return words[address & kSlotMask]; }
  std::uint32_t WordFor(std::uint32_t address) const { return words[address & kSlotMask]; }
  // The first cell of the group that `cell` lies in.
  static std::uint32_t GroupStart(std::uint32_t cell) { return cell & ~kSlotMask; }
  // Latches a load's value, a data byte or the word for `address`; returns what
  // it did, for the trace.
  std::string Take(bool data, std::uint32_t address, std::uint32_t value) {
    if (data) {
      dataByte = value;
      return "latched data " + HexValue(value, 2);
    }
    WordFor(address) = value;
    return "latched " + HexValue(value, 4) + " in slot " + std::to_string(address & kSlotMask);
  }

  std::array<std::uint32_t, Slots> words;
  std::uint32_t dataByte;
};

}  // namespace vestra
