#include "sim/emulated_pic16f62xa.h"

#include "base/hex_value.h"

namespace vestra {

namespace {

// Configuration word bits; CP (bit 13) is the model's protection bit.
constexpr std::uint32_t kReadAsOne = 0x1E00;  // bits 12:9
constexpr std::uint32_t kCpd = 1u << 8;
constexpr std::uint32_t kMclre = 1u << 5;
constexpr std::uint32_t kFoscBits = 0x13;  // FOSC2 at bit 4, FOSC1:0 at bits 1:0
// FOSC 100 and 101: the internal oscillator, with or without CLKOUT.
constexpr std::uint32_t kIntoscNoClkout = 0x10;
constexpr std::uint32_t kIntoscClkout = 0x11;

constexpr std::uint32_t kTprogMs = 4;
constexpr std::uint32_t kTdprogMs = 6;
constexpr std::uint32_t kTeraMs = 6;

// Bits 5:4 are don't care, except that begin programming is 0x08 with bit 4 clear.
constexpr std::uint8_t kDecodedBits = 0x0F;
constexpr std::uint8_t kBeginProgrammingBits = 0x1F;

// The counter wraps from the part's last word to 0; sixteen cells of
// configuration memory are built and the rest repeat them.
constexpr PicCellMap kCellMap{.programEnd = PicCellMap::ProgramEnd::WrapsAtPartEnd,
                              .configCellMask = 0x0F,
                              .dataProtectBit = kCpd,
                              .configReadAsOne = kReadAsOne};

enum Code : std::uint8_t {
  kBeginProgramming = 0x08,
  kBulkEraseProgram = 0x09,
  kBulkEraseData = 0x0B,
};

}  // namespace

EmulatedPic16F62xA::EmulatedPic16F62xA(Clock& clock, const PicOptions& options)
    : SingleLatchPicEmulator(clock, options, kCellMap) {
  // A revision or a part the chip table does not know, when a test asks for one.
  deviceIdRead_ = options.deviceIdRead.value_or(deviceIdRead_);
}

bool EmulatedPic16F62xA::RunsWithoutMclr() const {
  const std::uint32_t fosc = config_ & kFoscBits;
  return (fosc == kIntoscNoClkout || fosc == kIntoscClkout) && (config_ & kMclre) == 0;
}

SerialPicEmulator::EntryVerdict EmulatedPic16F62xA::JudgeEntry(const PicPins& before,
                                                               const PicPins& now) {
  const EntryVerdict verdict = JudgeSupplyEntry(before, now, "RB6, RB7");
  if (verdict.kind == EntryVerdict::Kind::Enters &&
      SupplyOrderAt(before, now) == SupplyOrder::VddFirst && RunsWithoutMclr()) {
    return EntryVerdict::Refused(
        "VPP raised after VDD on a chip with internal oscillator and MCLR as I/O: it runs its "
        "program, not entered");
  }
  return verdict;
}

void EmulatedPic16F62xA::ExecuteCommand(std::uint8_t code) {
  const auto decoded = static_cast<std::uint8_t>(code & kDecodedBits);
  if (decoded == kBeginProgramming && (code & kBeginProgrammingBits) != kBeginProgramming) {
    Note("cmd " + HexValue(code, 2) + " unknown, ignored");
    return;
  }
  Note("cmd " + HexValue(code, 2));
  if (ExecuteSharedCommand(decoded)) {
    return;
  }
  switch (decoded) {
    case kBeginProgramming:
      StartWrite(latchTarget_ == Target::Data ? kTdprogMs : kTprogMs);
      break;
    case kBulkEraseProgram:
      StartBulkEraseProgram(kTeraMs);
      break;
    case kBulkEraseData:
      StartBulkEraseData(kTeraMs);
      break;
    default:
      Note("unknown, ignored");
      break;
  }
}

}  // namespace vestra
