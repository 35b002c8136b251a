#pragma once

#include <cstdint>
#include <string_view>

namespace vestra {

// The three registers of the first parallel port. The adapter is wired to these
// addresses; nothing in the program changes them.
inline constexpr std::uint16_t kDataRegister = 0x378;
inline constexpr std::uint16_t kStatusRegister = 0x379;
inline constexpr std::uint16_t kControlRegister = 0x37A;

// Status bit 6 carries the chip's data line back, complemented by the adapter.
inline constexpr std::uint8_t kStatusDataBit = 0x40;

// Byte-wide access to the port registers. A write takes effect before the call
// returns, in program order; a read returns the register at the moment of the call.
class Port {
 public:
  virtual ~Port() = default;
  virtual void PortOut(std::uint16_t address, std::uint8_t value) = 0;
  virtual std::uint8_t PortIn(std::uint16_t address) = 0;
  // A note from the driver about what it made of the accesses so far (a word
  // that read back wrong). A backend that keeps a log of the accesses writes it
  // there, in place; a real port has nowhere to put it.
  virtual void Annotate(std::string_view /*note*/) {}
};

}  // namespace vestra
