#pragma once

#include <iosfwd>
#include <string>

#include "sim/emulated_pic.h"
#include "sim/pic_model.h"

namespace vestra {

// The chip in a simulated socket between runs: which member of the family it
// is and what its memories hold.
struct SavedChip {
  PicModel model = PicModel::Pic16F84A;
  PicMemories memories;
  bool operator==(const SavedChip&) const = default;

  // Every cell blank: what a file that leaves out every memory line holds.
  static SavedChip Blank(PicModel model);
  // The chip as it leaves the factory (PicOptions::FactoryNew): on the
  // calibrated parts, blank but for the model's own calibration.
  static SavedChip FactoryNew(PicModel model);
  // The chip's options: its model and what it holds.
  PicOptions Options() const;
};

// The chip as a text a person can read and edit:
//
//   # a word that starts with '#' starts a comment; empty lines are ignored
//   model PIC16F84A
//   config 3FF9
//   config2 3FFF          (the parts with a second configuration word only)
//   id 3FFF 3FFF 3FFF 3FFF
//   program 0008: 3FFF 1683 0185 1283 0186 0186 0A86 2808
//   eeprom 00: 48 45 4C 4C 4F FF FF FF
//
// On the calibrated parts (12F629 family) the calibration is an ordinary word and
// bits: the OSCCAL RETLW in the program line at 03F8, the band-gap trim in bits
// 13:12 of `config`.
//
// Words are 4 hex digits (at most 3FFF), bytes 2; a program or eeprom line gives
// the address of its first cell, a multiple of 8, and 8 cells. Any line left out
// is blank (files written before a part had a line for it still load);
// `model`, when given, comes before the memories.
std::string ChipFileText(const SavedChip& chip);

// Reads the text strictly. Throws FailureMessage naming `fileName` and the line
// of the first thing wrong. Without a `model` line the chip is `modelIfUnnamed`.
SavedChip ParseChipFile(std::istream& text, const std::string& fileName, PicModel modelIfUnnamed);

}  // namespace vestra
