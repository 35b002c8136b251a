// The simulated chip's file as text: written, read back, and refused line by line.
#include "sim/chip_file_format.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/failure_message.h"

namespace vestra {
namespace {

SavedChip Parse(const std::string& text, PicModel modelIfUnnamed = PicModel::Pic16F84A) {
  std::istringstream in(text);
  return ParseChipFile(in, "chip.txt", modelIfUnnamed);
}

SavedChip Sample(PicModel model) {
  SavedChip chip = SavedChip::Blank(model);
  chip.memories.program[0] = 0x2805;
  chip.memories.program[9] = 0x0000;
  chip.memories.program[FactsOf(model).programWords - 1] = 0x3FFE;
  chip.memories.idLocations = {0x0001, 0x0002, 0x3FFF, 0x0ABC};
  chip.memories.configWord = 0x3FE9;
  chip.memories.dataMemory[0] = 0x48;
  chip.memories.dataMemory[63] = 0x00;
  if (FactsOf(model).configWords > 1) {
    chip.memories.configWord2 = 0x3FFE;
  }
  return chip;
}

TEST(ChipFileFormatTest, WritesBlankLinesNowhereAndReadsBackWhatItWrote) {
  const std::string text = ChipFileText(Sample(PicModel::Pic16F83));
  const std::string memories = text.substr(text.find("model"));
  EXPECT_EQ(memories,
            "model PIC16F83\n"
            "config 3FE9\n"
            "id 0001 0002 3FFF 0ABC\n"
            "program 0000: 2805 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF\n"
            "program 0008: 3FFF 0000 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF\n"
            "program 01F8: 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFE\n"
            "eeprom 00: 48 FF FF FF FF FF FF FF\n"
            "eeprom 38: FF FF FF FF FF FF FF 00\n");
  EXPECT_EQ(text.front(), '#') << "a header says what the file is";

  for (const PicModel model : AllPicModels()) {
    // The model is written, so the chosen one does not matter when reading back.
    EXPECT_EQ(Parse(ChipFileText(Sample(model)), PicModel::Pic16C84), Sample(model))
        << FactsOf(model).name;
    EXPECT_EQ(Parse(ChipFileText(SavedChip::Blank(model))), SavedChip::Blank(model));
  }
}

TEST(ChipFileFormatTest, LargerPartsKeepTheirWholeMemoriesAndTheSecondConfigurationWord) {
  SavedChip chip = Sample(PicModel::Pic16F88);
  chip.memories.program[0xFF8] = 0x0001;
  chip.memories.dataMemory[0xFF] = 0x02;
  const std::string text = ChipFileText(chip);
  for (const char* line : {"\nconfig2 3FFE\n", "\nprogram 0FF8: 0001 3FFF",
                           "\neeprom F8: FF FF FF FF FF FF FF 02\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  EXPECT_EQ(Parse(text), chip);
  EXPECT_EQ(ChipFileText(SavedChip::Blank(PicModel::Pic16F628A)).find("config2"), std::string::npos)
      << "a part with one configuration word has no line for a second";
}

TEST(ChipFileFormatTest, FilesWrittenBeforeTheLargerPartsStillLoad) {
  const std::string old =
      "# Vestra simulated chip\n"
      "model PIC16F84A\n"
      "config 3FF9\n"
      "id 0001 0002 0003 0004\n"
      "program 03F8: 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 2805\n"
      "eeprom 38: FF FF FF FF FF FF FF 00\n";
  SavedChip expected = SavedChip::Blank(PicModel::Pic16F84A);
  expected.memories.configWord = 0x3FF9;
  expected.memories.idLocations = {1, 2, 3, 4};
  expected.memories.program[0x3FF] = 0x2805;
  expected.memories.dataMemory[0x3F] = 0x00;
  EXPECT_EQ(Parse(old), expected);
  // Without its model line it is the chip chosen, with a blank second word.
  const SavedChip unnamed = Parse(old.substr(old.find("config")), PicModel::Pic16F87);
  EXPECT_EQ(unnamed.model, PicModel::Pic16F87);
  EXPECT_EQ(unnamed.memories.configWord2, kBlankWord);
  EXPECT_EQ(unnamed.memories.program[0x3FF], 0x2805u);
}

TEST(ChipFileFormatTest, WhatAPersonWritesByHandIsRead) {
  SavedChip expected = SavedChip::Blank(PicModel::Pic16C84);
  expected.memories.program[0x3F8] = 0x0abc;
  expected.memories.dataMemory[8] = 0x5a;
  expected.memories.configWord = 0x0011;
  const SavedChip chip = Parse(
      "\n"
      "  # no model line: the chosen chip\r\n"
      "eeprom 08:  5a ff ff ff ff ff ff ff\r\n"
      "\tprogram 03F8: 0abc 3fff 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF   \n"
      "config 0011 # power-up timer on",
      PicModel::Pic16C84);
  EXPECT_EQ(chip, expected);
  EXPECT_EQ(Parse(""), SavedChip::Blank(PicModel::Pic16F84A)) << "an empty file is a blank chip";
}

TEST(ChipFileFormatTest, DamagedFileIsRefusedNamingTheLineAndWhatIsWrong) {
  const std::string words = " 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF";
  struct Case {
    std::string text;
    std::string message;  // after "The simulated chip file chip.txt is damaged at line "
  };
  const Case cases[] = {
      {":020000040000FA\n",
       "1: unknown entry ':020000040000FA' (expected model, config, config2, "
       "id, program or eeprom)."},
      {"# c\n\nconfig 3FFF\nconfig 3FF9\n", "4: 'config' was given already at line 3."},
      {"config 3FF9 3FFF\n", "1: expected 1 word after 'config', found 2."},
      {"config 4000\n", "1: '4000' is not a word (4 hex digits, at most 3FFF)."},
      {"config 3ff\n", "1: '3ff' is not a word (4 hex digits, at most 3FFF)."},
      {"id 0001 0002 0003\n", "1: expected 4 words after 'id', found 3."},
      {"model PIC16F877\n",
       "1: unknown model 'PIC16F877' (expected PIC16F84, PIC16F84A, "
       "PIC16F83, PIC16C84, PIC16F627A, PIC16F628A, PIC16F648A, PIC16F87, PIC16F88, "
       "PIC12F629, PIC12F675, PIC16F630, PIC16F676, PIC16F873A, PIC16F874A, PIC16F876A or "
       "PIC16F877A)."},
      {"model pic16f84a\n",
       "1: unknown model 'pic16f84a' (expected PIC16F84, PIC16F84A, "
       "PIC16F83, PIC16C84, PIC16F627A, PIC16F628A, PIC16F648A, PIC16F87, PIC16F88, "
       "PIC12F629, PIC12F675, PIC16F630, PIC16F676, PIC16F873A, PIC16F874A, PIC16F876A or "
       "PIC16F877A)."},
      {"config 3FFF\nmodel PIC16F84\n", "2: 'model' must come before the memories."},
      {"program" + words + "\n",
       "1: expected an address of 4 hex digits and a colon after "
       "'program', found '3FFF'."},
      {"program\n", "1: expected an address of 4 hex digits and a colon after 'program'."},
      {"program 10:" + words + "\n",
       "1: expected an address of 4 hex digits and a colon after "
       "'program', found '10:'."},
      {"program 0G00:" + words + "\n", "1: '0G00' is not an address (4 hex digits, at most FFFF)."},
      {"program 0004:" + words + "\n", "1: address 0004 is not a multiple of 8."},
      {"program 0400:" + words + "\n",
       "1: address 0400 is past the 1024 program words of the PIC16F84A."},
      {"model PIC16F83\nprogram 0200:" + words + "\n",
       "2: address 0200 is past the 512 program words of the PIC16F83."},
      {"program 0008: 3FFF 3FFF\n", "1: expected 8 words after 'program 0008:', found 2."},
      {"program 0008:" + words + " 3FFF\n", "1: expected 8 words after 'program 0008:', found 9."},
      {"program 0008:" + words + "\nprogram 0008:" + words + "\n",
       "2: 'program 0008' was given already at line 1."},
      {"program 0000: 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF FFFF\n",
       "1: 'FFFF' is not a word (4 hex digits, at most 3FFF)."},
      {"eeprom 40: FF FF FF FF FF FF FF FF\n",
       "1: address 40 is past the 64 EEPROM bytes of the PIC16F84A."},
      {"config2 3FFF\n", "1: the PIC16F84A has no second configuration word."},
      {"model PIC16F88\nconfig2 3FFF\nconfig2 3FFF\n", "3: 'config2' was given already at line 2."},
      {"model PIC16F88\nprogram 1000:" + words + "\n",
       "2: address 1000 is past the 4096 program words of the PIC16F88."},
      {"model PIC16F627A\neeprom 80: FF FF FF FF FF FF FF FF\n",
       "2: address 80 is past the 128 EEPROM bytes of the PIC16F627A."},
      {"eeprom 00: FF FF FF FF FF FF FF 100\n",
       "1: '100' is not a byte (2 hex digits, at most FF)."},
      {"eeprom 0000: FF FF FF FF FF FF FF FF\n",
       "1: expected an address of 2 hex digits and a colon after 'eeprom', found '0000:'."},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const FailureMessage& failure) {
      EXPECT_EQ(failure.Text(), "The simulated chip file chip.txt is damaged at line " + c.message)
          << c.text;
    }
  }
}

}  // namespace
}  // namespace vestra
