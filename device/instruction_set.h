#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vestra {

// How an instruction's operands sit in its 14-bit word.
enum class OperandForm {
  None,             // clrw, nop, return...
  File,             // clrf f, movwf f: f in bits 6:0
  FileDestination,  // addwf f,d: d in bit 7 (0 = W, 1 = the register)
  FileBit,          // bsf f,b: b in bits 9:7
  Literal,          // movlw k: k in bits 7:0
  Address,          // goto k, call k: k in bits 10:0
};

// One instruction of the mid-range set: a word is this instruction when
// (word & mask) == pattern.
struct InstructionForm {
  std::uint32_t mask;
  std::uint32_t pattern;
  const char* mnemonic;
  OperandForm form;
};

// The 35 instructions of the 14-bit mid-range set, the more specific patterns
// first, so that the first match is the instruction.
std::span<const InstructionForm> InstructionSet();

// The instruction a program word encodes, as an assembler would write it:
// "bsf 0x03, 5", "movf 0x20, w", "goto 0x005". Empty for a word that is none
// of the 35 (the retired option and tris, a value above 14 bits).
std::string Disassemble(std::uint32_t word);

}  // namespace vestra
