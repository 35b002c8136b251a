#pragma once

#include <cstdint>

#include "device/port.h"
#include "tests/support/fake_clock.h"

namespace vestra::testing {

// Passes every access on to another port and folds it, with the time since the
// access before it on the fake clock, into one number: two runs give the same
// digest only when they made the same accesses, with the same values, spaced
// the same. (Clock reads outside the port's sequence, before its first access
// or after its last, do not count.)
// Long sequences (a whole job) can so be held against a recorded one.
class DigestPort final : public Port {
 public:
  DigestPort(Port& inner, const FakeClock& clock) : inner_(inner), clock_(clock) {}

  void PortOut(std::uint16_t address, std::uint8_t value) override {
    Fold(0, address, value);
    inner_.PortOut(address, value);
  }
  std::uint8_t PortIn(std::uint16_t address) override {
    const std::uint8_t value = inner_.PortIn(address);
    Fold(1, address, value);
    return value;
  }

  std::uint64_t Digest() const { return digest_; }
  std::uint64_t Accesses() const { return accesses_; }

 private:
  void Fold(std::uint32_t kind, std::uint16_t address, std::uint8_t value) {
    // FNV-1a over the access's fields.
    const std::uint32_t since = accesses_ == 0 ? 0 : clock_.Now() - last_;
    last_ = clock_.Now();
    for (const std::uint32_t part : {kind, std::uint32_t{address}, std::uint32_t{value}, since}) {
      digest_ = (digest_ ^ part) * 0x100000001B3ull;
    }
    ++accesses_;
  }

  Port& inner_;
  const FakeClock& clock_;
  std::uint64_t digest_ = 0xCBF29CE484222325ull;
  std::uint64_t accesses_ = 0;
  std::uint32_t last_ = 0;
};

}  // namespace vestra::testing
