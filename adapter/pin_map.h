#pragma once

#include <cstdint>

namespace vestra {

// One line between the interface and the board: which bit of the interface's
// byte carries it, and whether the board inverts it. Not inverted means a 1 on
// the pin is the line high (or, for a switch, on).
struct PinLine {
  int bit = 0;
  bool inverted = false;
  bool operator==(const PinLine&) const = default;
};

// Which interface pin does what on the programming board. The outputs are bits
// of the byte the interface drives; dataIn is a bit of the byte it reads back
// (the status register on a parallel port, the same DBUS byte on an FTDI chip,
// a line offset on a GPIO chip).
struct PinMap {
  PinLine dataOut;  // drives RB7; released (high) lets the chip drive it
  PinLine clock;    // RB6
  PinLine supply;   // switches VDD
  PinLine vpp;      // switches the programming voltage onto MCLR
  PinLine dataIn;   // reads RB7 back
  bool operator==(const PinMap&) const = default;
};

// The levels on the chip's side of the board.
struct LineLevels {
  bool dataReleased = false;
  bool clockHigh = false;
  bool supplyOn = false;
  bool vppOn = false;
  bool operator==(const LineLevels&) const = default;
};

// The classic board on the parallel port: D0-D3 all through inverting drivers,
// the data line read back complemented on status bit 6. Its data register value
// is the one every line sequence of the parallel port is written in.
inline constexpr PinMap kClassicPins{{0, true}, {1, true}, {2, true}, {3, true}, {6, true}};

// Nothing on: supply and programming voltage off, clock low, data pulled low
// (the parallel port's idle data register, 0x0F on the classic board).
inline constexpr LineLevels kIdleLevels{};

// The four output bits of the map.
std::uint8_t OutputMask(const PinMap& pins);
// The output bits of the map for these levels; the other bits are 0.
std::uint8_t OutputByte(const PinMap& pins, const LineLevels& levels);
// The levels a byte written through the map sets.
LineLevels LevelsOfOutput(const PinMap& pins, std::uint8_t byte);
// The level of the data line in a byte read back through the map.
bool DataLineHigh(const PinMap& pins, std::uint8_t input);

}  // namespace vestra
