#include "device/instruction_set.h"

#include <array>

#include "base/hex_value.h"

namespace vestra {

namespace {

constexpr std::uint32_t kWordMask = 0x3FFF;
constexpr std::uint32_t kFileMask = 0x7F;
constexpr std::uint32_t kDestinationBit = 0x80;
constexpr unsigned kBitShift = 7;
constexpr std::uint32_t kBitMask = 0x7;
constexpr std::uint32_t kLiteralMask = 0xFF;
constexpr std::uint32_t kAddressMask = 0x7FF;
constexpr int kRegisterDigits = 2;
constexpr int kAddressDigits = 3;

// Exact words first, then the narrower opcode fields before the wider ones
// that would also match them (clrw and nop sit inside the byte-oriented
// opcode space 00 0000 / 00 0001).
constexpr std::array<InstructionForm, 35> kInstructions = {{
    {0x3FFF, 0x0008, "return", OperandForm::None},
    {0x3FFF, 0x0009, "retfie", OperandForm::None},
    {0x3FFF, 0x0063, "sleep", OperandForm::None},
    {0x3FFF, 0x0064, "clrwdt", OperandForm::None},
    // Bits 6:5 are don't-care in nop.
    {0x3F9F, 0x0000, "nop", OperandForm::None},
    {0x3F80, 0x0080, "movwf", OperandForm::File},
    {0x3F80, 0x0100, "clrw", OperandForm::None},
    {0x3F80, 0x0180, "clrf", OperandForm::File},
    {0x3F00, 0x0200, "subwf", OperandForm::FileDestination},
    {0x3F00, 0x0300, "decf", OperandForm::FileDestination},
    {0x3F00, 0x0400, "iorwf", OperandForm::FileDestination},
    {0x3F00, 0x0500, "andwf", OperandForm::FileDestination},
    {0x3F00, 0x0600, "xorwf", OperandForm::FileDestination},
    {0x3F00, 0x0700, "addwf", OperandForm::FileDestination},
    {0x3F00, 0x0800, "movf", OperandForm::FileDestination},
    {0x3F00, 0x0900, "comf", OperandForm::FileDestination},
    {0x3F00, 0x0A00, "incf", OperandForm::FileDestination},
    {0x3F00, 0x0B00, "decfsz", OperandForm::FileDestination},
    {0x3F00, 0x0C00, "rrf", OperandForm::FileDestination},
    {0x3F00, 0x0D00, "rlf", OperandForm::FileDestination},
    {0x3F00, 0x0E00, "swapf", OperandForm::FileDestination},
    {0x3F00, 0x0F00, "incfsz", OperandForm::FileDestination},
    {0x3C00, 0x1000, "bcf", OperandForm::FileBit},
    {0x3C00, 0x1400, "bsf", OperandForm::FileBit},
    {0x3C00, 0x1800, "btfsc", OperandForm::FileBit},
    {0x3C00, 0x1C00, "btfss", OperandForm::FileBit},
    {0x3800, 0x2000, "call", OperandForm::Address},
    {0x3800, 0x2800, "goto", OperandForm::Address},
    // Bits 9:8 are don't-care in movlw and retlw, bit 8 in sublw and addlw.
    {0x3C00, 0x3000, "movlw", OperandForm::Literal},
    {0x3C00, 0x3400, "retlw", OperandForm::Literal},
    {0x3F00, 0x3800, "iorlw", OperandForm::Literal},
    {0x3F00, 0x3900, "andlw", OperandForm::Literal},
    {0x3F00, 0x3A00, "xorlw", OperandForm::Literal},
    {0x3E00, 0x3C00, "sublw", OperandForm::Literal},
    {0x3E00, 0x3E00, "addlw", OperandForm::Literal},
}};

std::string Operands(const InstructionForm& instruction, std::uint32_t word) {
  const std::string file = HexValue(word & kFileMask, kRegisterDigits);
  switch (instruction.form) {
    case OperandForm::None:
      return "";
    case OperandForm::File:
      return file;
    case OperandForm::FileDestination:
      return file + ((word & kDestinationBit) != 0 ? ", f" : ", w");
    case OperandForm::FileBit:
      return file + ", " + std::to_string((word >> kBitShift) & kBitMask);
    case OperandForm::Literal:
      return HexValue(word & kLiteralMask, kRegisterDigits);
    case OperandForm::Address:
      return HexValue(word & kAddressMask, kAddressDigits);
  }
  return "";
}

}  // namespace

std::span<const InstructionForm> InstructionSet() {
  return kInstructions;
}

std::string Disassemble(std::uint32_t word) {
  if ((word & ~kWordMask) != 0) {
    return "";
  }
  for (const InstructionForm& instruction : kInstructions) {
    if ((word & instruction.mask) == instruction.pattern) {
      const std::string operands = Operands(instruction, word);
      return operands.empty() ? instruction.mnemonic
                              : std::string(instruction.mnemonic) + " " + operands;
    }
  }
  return "";
}

}  // namespace vestra
