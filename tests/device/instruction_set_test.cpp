#include "device/instruction_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vestra {
namespace {

// One word of every instruction, with operands that reach into the edges of
// their fields, and the words that sit between the patterns.
TEST(InstructionSetTest, DisassemblesEveryInstructionForm) {
  struct Case {
    std::uint32_t word;
    const char* text;
  };
  const Case cases[] = {
      // Byte-oriented, destination in bit 7.
      {0x077F, "addwf 0x7F, w"},
      {0x0580, "andwf 0x00, f"},
      {0x0903, "comf 0x03, w"},
      {0x0383, "decf 0x03, f"},
      {0x0B8C, "decfsz 0x0C, f"},
      {0x0A86, "incf 0x06, f"},
      {0x0F20, "incfsz 0x20, w"},
      {0x0485, "iorwf 0x05, f"},
      {0x0820, "movf 0x20, w"},
      {0x0D8D, "rlf 0x0D, f"},
      {0x0C0D, "rrf 0x0D, w"},
      {0x0290, "subwf 0x10, f"},
      {0x0E0E, "swapf 0x0E, w"},
      {0x0686, "xorwf 0x06, f"},
      // Byte-oriented with one operand or none.
      {0x0186, "clrf 0x06"},
      {0x00FF, "movwf 0x7F"},
      {0x0100, "clrw"},
      {0x017F, "clrw"},
      {0x0000, "nop"},
      {0x0060, "nop"},
      // Bit-oriented: the bit in 9:7.
      {0x1283, "bcf 0x03, 5"},
      {0x1683, "bsf 0x03, 5"},
      {0x1B8B, "btfsc 0x0B, 7"},
      {0x1C0B, "btfss 0x0B, 0"},
      // Literal and control.
      {0x3EFF, "addlw 0xFF"},
      {0x3F00, "addlw 0x00"},
      {0x39F0, "andlw 0xF0"},
      {0x27FF, "call 0x7FF"},
      {0x2804, "goto 0x004"},
      {0x3855, "iorlw 0x55"},
      {0x3048, "movlw 0x48"},
      {0x3348, "movlw 0x48"},
      {0x3400, "retlw 0x00"},
      {0x3C01, "sublw 0x01"},
      {0x3A0F, "xorlw 0x0F"},
      {0x0064, "clrwdt"},
      {0x0009, "retfie"},
      {0x0008, "return"},
      {0x0063, "sleep"},
      // Not one of the 35: the retired option and tris, and words above 14 bits.
      {0x0062, ""},
      {0x0066, ""},
      {0x4000, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Disassemble(c.word), c.text) << std::hex << c.word;
  }
}

TEST(InstructionSetTest, ThirtyFiveInstructionsAndEveryWordHasAtMostOne) {
  std::set<std::string> mnemonics;
  for (const InstructionForm& instruction : InstructionSet()) {
    mnemonics.insert(instruction.mnemonic);
    EXPECT_EQ(instruction.pattern & ~instruction.mask, 0u) << instruction.mnemonic;
  }
  EXPECT_EQ(mnemonics.size(), 35u);
  // The table is searched in order; a word that two patterns match would
  // depend on it, so no two may overlap.
  for (std::uint32_t word = 0; word <= 0x3FFF; ++word) {
    int matches = 0;
    for (const InstructionForm& instruction : InstructionSet()) {
      matches += (word & instruction.mask) == instruction.pattern ? 1 : 0;
    }
    ASSERT_LE(matches, 1) << std::hex << word;
  }
}

}  // namespace
}  // namespace vestra
