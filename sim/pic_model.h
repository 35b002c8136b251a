#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vestra {

// The parts the emulated chip can be, each as its data sheet and published
// programming sequences describe it from the chip's side.
enum class PicModel {
  Pic16F84,
  Pic16F84A,
  Pic16F83,
  Pic16C84,
  Pic16F627A,
  Pic16F628A,
  Pic16F648A,
  Pic16F87,
  Pic16F88,
  Pic12F629,
  Pic12F675,
  Pic16F630,
  Pic16F676,
  Pic16F873A,
  Pic16F874A,
  Pic16F876A,
  Pic16F877A,
};

// Parts that are programmed alike; each has its own emulation in sim/.
enum class PicFamily {
  Pic16F84,     // 16F84, 16F84A, 16F83, 16C84
  Pic16F62xA,   // 16F627A, 16F628A, 16F648A
  Pic16F87_88,  // 16F87, 16F88
  Pic12F6xx,    // 12F629, 12F675, 16F630, 16F676
  Pic16F87xA,   // 16F873A, 16F874A, 16F876A, 16F877A
};

// What the factory writes into each chip of the calibrated parts after
// measuring it: the RETLW that loads OSCCAL, at the last program word, and the
// band-gap trim in bits 13:12 of the configuration word.
struct PicCalibration {
  std::uint32_t osccal;   // 0x34xx
  std::uint32_t bandGap;  // 0-3, as bits 13:12
  bool operator==(const PicCalibration&) const = default;
};

struct PicModelFacts {
  const char* name;
  PicFamily family;
  // A power of two: the address counter's low bits select the word, so an
  // address past the end is the start again.
  std::uint32_t programWords;
  // A power of two, selected by the counter's low bits as well.
  std::uint32_t dataBytes;
  // Configuration bits that protect program memory while any of them is 0.
  std::uint32_t protectionBits;
  // What 0x2006 reads, revision bits included, on the parts that have an ID.
  std::optional<std::uint32_t> deviceId;
  // 1, or 2 on the parts with a second word at 0x2008.
  int configWords;
  // True where bulk erase program memory (001001) and data memory (001011) are
  // commands of their own (the 'F84A and the later families); the older parts bulk erase with
  // commands 1 and 7 around the cycle instead.
  bool bulkEraseCommands;
  // On the calibrated parts, the calibration an emulated chip of this model
  // leaves the factory with unless it is given its own.
  std::optional<PicCalibration> factoryCalibration;
};

const PicModelFacts& FactsOf(PicModel model);

// Every model, in the order of the enumeration.
std::span<const PicModel> AllPicModels();

// The model whose facts carry this name ("PIC16F84A"), exactly as written there.
std::optional<PicModel> PicModelNamed(const std::string& name);

// The model a --chip name puts in the simulated socket ("16f628a"): the 'F84
// name gets the 'F84A, the part sold today.
std::optional<PicModel> PicModelForChipName(const std::string& name);

}  // namespace vestra
