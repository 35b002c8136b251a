#include "sim/emulated_pic12f6xx.h"

#include "base/hex_value.h"

namespace vestra {

namespace {

// Configuration word bits; CP (bit 7) is the model's protection bit.
constexpr std::uint32_t kReadAsZero = 0x0E00;  // bits 11:9
constexpr std::uint32_t kCpd = 1u << 8;
constexpr std::uint32_t kMclre = 1u << 5;
constexpr std::uint32_t kFoscBits = 0x07;
// FOSC 100 and 101: the internal oscillator, with or without CLKOUT.
constexpr std::uint32_t kIntoscNoClkout = 0x04;
constexpr std::uint32_t kIntoscClkout = 0x05;

// TPROG1's 2.5 ms for a flash word, in the clock's whole milliseconds.
constexpr std::uint32_t kTprog1ProgramMs = 3;
constexpr std::uint32_t kTprog1DataMs = 6;
constexpr std::uint32_t kTprog2Ms = 2;
constexpr std::uint32_t kTeraMs = 8;

// Bits 5:4 are don't care, except on the three codes decoded whole.
constexpr std::uint8_t kDecodedBits = 0x0F;

// The program counter's 13 bits: 0x1FFF increments to 0. Thirty-two cells of
// configuration memory are built and the rest repeat them.
constexpr PicCellMap kCellMap{.programEnd = PicCellMap::ProgramEnd::WrapsAtCounterEnd,
                              .configCellMask = 0x1F,
                              .dataProtectBit = kCpd,
                              .configReadAsZero = kReadAsZero,
                              .calibrationReadableWhenProtected = true};

enum Code : std::uint8_t {
  kBeginProgramming = 0x08,
  kBulkEraseProgram = 0x09,
  kEndProgramming = 0x0A,
  kBulkEraseData = 0x0B,
  kBeginProgrammingOnly = 0x18,
};

}  // namespace

EmulatedPic12F6xx::EmulatedPic12F6xx(Clock& clock, const PicOptions& options)
    : SingleLatchPicEmulator(clock, options, kCellMap) {}

bool EmulatedPic12F6xx::RunsWithoutMclr() const {
  const std::uint32_t fosc = config_ & kFoscBits;
  return (fosc == kIntoscNoClkout || fosc == kIntoscClkout) && (config_ & kMclre) == 0;
}

SerialPicEmulator::EntryVerdict EmulatedPic12F6xx::JudgeEntry(const PicPins& before,
                                                              const PicPins& now) {
  const EntryVerdict verdict = JudgeSupplyEntry(before, now, "GP1, GP0");
  if (verdict.kind == EntryVerdict::Kind::Enters &&
      SupplyOrderAt(before, now) == SupplyOrder::VddFirst && RunsWithoutMclr()) {
    return EntryVerdict::Refused(
        "VPP raised after VDD on a chip with internal oscillator and MCLR as I/O: it runs its "
        "program, not entered");
  }
  return verdict;
}

void EmulatedPic12F6xx::Enter() {
  SingleLatchPicEmulator::Enter();
  awaitingEnd_ = false;
}

void EmulatedPic12F6xx::Leave() {
  SingleLatchPicEmulator::Leave();
  awaitingEnd_ = false;
}

void EmulatedPic12F6xx::ExecuteCommand(std::uint8_t code) {
  const bool decodedWhole =
      code == kBeginProgramming || code == kBeginProgrammingOnly || code == kEndProgramming;
  const auto decoded = static_cast<std::uint8_t>(decodedWhole ? code : code & kDecodedBits);
  // 28 and 38 are not 08, nor 1A-3A 0A.
  if (!decodedWhole && (decoded == kBeginProgramming || decoded == kEndProgramming)) {
    Note("cmd " + HexValue(code, 2) + " unknown, ignored");
    return;
  }
  Note("cmd " + HexValue(code, 2));
  if (ExecuteSharedCommand(decoded)) {
    return;
  }
  switch (decoded) {
    case kBeginProgramming:
      Begin(false);
      break;
    case kBeginProgrammingOnly:
      Begin(true);
      break;
    case kEndProgramming:
      awaitingEnd_ = false;
      BlankLatch();
      break;
    case kBulkEraseProgram:
      StartBulkEraseProgram(kTeraMs);
      break;
    case kBulkEraseData:
      if (DataProtected()) {
        Note("EEPROM protected: bulk erase refused");
        break;
      }
      StartBulkEraseData(kTeraMs);
      break;
    default:
      Note("unknown, ignored");
      break;
  }
}

void EmulatedPic12F6xx::Begin(bool endedByHost) {
  if (awaitingEnd_) {
    Note("begin before end programming: ignored");
    return;
  }
  std::uint32_t lengthMs = kTprog1ProgramMs;
  if (latchTarget_ == Target::Data) {
    lengthMs = kTprog1DataMs;
  } else if (endedByHost) {
    lengthMs = kTprog2Ms;
  }
  if (StartWrite(lengthMs)) {
    awaitingEnd_ = endedByHost;
  }
}

void EmulatedPic12F6xx::BeforeBulkEraseProgram() {
  // The calibration word and the band-gap trim go with the rest.
  Note("calibration erased: OSCCAL word " + HexValue(program_[programMask_], 4) + ", band gap " +
       std::to_string((config_ & kBandGapBits) >> kBandGapShift));
}

}  // namespace vestra
