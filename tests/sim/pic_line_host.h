#pragma once

// A host for the emulated chips written in the tests from the published
// programming sequences, not from the programmer's PortLines, so that a
// mistake shared by both cannot hide. It drives the simulated adapter's data
// register and keeps time on a fake clock that only the test moves.

#include <cstdint>
#include <utility>

#include "device/port.h"
#include "sim/simulated_adapter.h"
#include "tests/support/fake_clock.h"

namespace vestra::testing {

// Data-register values as the adapter's wiring reads them.
inline constexpr std::uint8_t kHostPullDataLow = 0x01;  // D0
inline constexpr std::uint8_t kHostClockLow = 0x02;     // D1
inline constexpr std::uint8_t kHostAllOff = 0x0F;
inline constexpr std::uint8_t kHostSupplyOnly = 0x0B;  // clock low, data pulled low
inline constexpr std::uint8_t kHostVppOnly = 0x07;
inline constexpr std::uint8_t kHostProgramming = 0x03;

class PicLineHost {
 public:
  explicit PicLineHost(SimulatedAdapterOptions options = {})
      : adapter_(view_, std::move(options)) {}

  SimulatedAdapter& Adapter() { return adapter_; }
  EmulatedPic& Chip() { return *adapter_.Chip(); }
  FakeClock& Time() { return clock_; }
  void Wait(std::uint32_t ms) { clock_.Advance(ms); }

  void Write(std::uint8_t value) { adapter_.PortOut(kDataRegister, value); }

  // VDD on, then VPP `gapMs` later, RB6 and RB7 low throughout.
  void EnterVddFirst(std::uint32_t gapMs = 0) {
    Write(kHostAllOff);
    Write(kHostSupplyOnly);
    clock_.Advance(gapMs);
    Write(kHostProgramming);
  }
  // VPP on with VDD off, then VDD.
  void EnterVppFirst() {
    Write(kHostAllOff);
    Write(kHostVppOnly);
    Write(kHostProgramming);
  }
  // VPP off, then VDD.
  void Leave() {
    Write(kHostSupplyOnly);
    Write(kHostAllOff);
  }

  // Data set up with the rising edge, taken by the chip on the falling edge.
  void Bit(bool one) {
    const std::uint8_t data = one ? 0 : kHostPullDataLow;
    Write(data);
    Write(data | kHostClockLow);
  }
  void Command(std::uint8_t code) {
    for (int i = 0; i < 6; ++i) {
      Bit((code >> i) & 1u);
    }
  }
  // A command with its 16-clock frame: start bit, 14 bits, stop bit.
  void Load(std::uint8_t code, std::uint32_t word) {
    Command(code);
    Bit(false);
    for (int i = 0; i < 14; ++i) {
      Bit((word >> i) & 1u);
    }
    Bit(false);
  }
  // All 16 bits of a read frame, bit 0 first: the line is released, the chip
  // drives each bit from the rising edge, the host samples after the falling edge.
  std::uint32_t ReadWholeFrame(std::uint8_t code) {
    Command(code);
    std::uint32_t frame = 0;
    for (int i = 0; i < 16; ++i) {
      Write(0);
      Write(kHostClockLow);
      const bool lineHigh = (adapter_.PortIn(kStatusRegister) & kStatusDataBit) == 0;
      frame |= (lineHigh ? 1u : 0u) << i;
    }
    return frame;
  }
  // The 14 payload bits of a read frame.
  std::uint32_t ReadFrame(std::uint8_t code) { return (ReadWholeFrame(code) >> 1) & 0x3FFF; }
  std::uint32_t Read() { return ReadFrame(0x04); }
  std::uint32_t ReadByte() { return ReadFrame(0x05) & 0xFF; }
  void Increment(std::uint32_t times = 1) {
    for (std::uint32_t i = 0; i < times; ++i) {
      Command(0x06);
    }
  }

 private:
  FakeClock clock_{5000, 0};
  FakeClockView view_{clock_};
  SimulatedAdapter adapter_;
};

// A chip of `model` holding `options`' defaults, with the memories a test sets.
inline SimulatedAdapterOptions ChipOf(PicModel model) {
  SimulatedAdapterOptions options;
  options.chip.model = model;
  return options;
}

// What every program word of a used chip holds.
inline constexpr std::uint32_t kOldWord = 0x1555;

// A chip of `model` that has been programmed before: every program word
// kOldWord (but the factory calibration, on the parts that have one), IDs 1 to
// 4, every EEPROM byte 0x5A, and `config` as its configuration word.
inline SimulatedAdapterOptions UsedChip(PicModel model, std::uint32_t config) {
  SimulatedAdapterOptions options;
  options.chip = PicOptions::FactoryNew(model);
  const PicModelFacts& facts = FactsOf(model);
  const std::uint32_t lastWord = options.chip.program[facts.programWords - 1];
  options.chip.program.fill(kOldWord);
  if (facts.factoryCalibration) {
    options.chip.program[facts.programWords - 1] = lastWord;
  }
  options.chip.idLocations = {1, 2, 3, 4};
  options.chip.dataMemory.fill(0x5A);
  options.chip.configWord = config;
  return options;
}

}  // namespace vestra::testing
