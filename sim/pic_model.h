#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

// The members of the family the emulated chip can be, each as its data sheet
// and published programming sequences describe it from the chip's side.
enum class PicModel { Pic16F84, Pic16F84A, Pic16F83, Pic16C84 };

struct PicModelFacts {
  const char* name;
  // A power of two: the address counter's low bits select the word, so an
  // address past the end is the start again.
  std::uint32_t programWords;
  // Configuration bits that protect program memory while any of them is 0.
  std::uint32_t protectionBits;
  // What 0x2006 reads, revision bits included, on the parts that have an ID.
  std::optional<std::uint32_t> deviceId;
  // True where bulk erase program memory (001001) and data memory (001011) are
  // commands of their own (the 'F84A); the older parts bulk erase with
  // commands 1 and 7 around the cycle instead.
  bool bulkEraseCommands;
};

const PicModelFacts& FactsOf(PicModel model);

// The model whose facts carry this name ("PIC16F84A"), exactly as written there.
std::optional<PicModel> PicModelNamed(const std::string& name);

// The model a --chip name puts in the simulated socket: the 'F84 name gets the
// 'F84A, the part sold today.
std::optional<PicModel> PicModelForChipName(const std::string& name);

}  // namespace vestra
