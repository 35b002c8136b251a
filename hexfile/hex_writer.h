#pragma once

#include <cstddef>
#include <string>

#include "hexfile/chip_image.h"
#include "hexfile/input_format.h"

namespace vestra {

// The most words one data record carries, as chip tools have always written.
inline constexpr std::size_t kWordsPerRecord = 8;

// The Intel-hex text of a chip image in the given layout, so that programming
// the file whole gives any chip, whatever it held, the memories the image came
// from:
//   - program words other than kBlankWord, in runs of consecutive words (programming
//     a file whole leaves the others blank);
//   - every ID location that is set, blank or not;
//   - the configuration word whenever it is set, blank or not;
//   - every data EEPROM byte that is set, blank or not, each as the low byte
//     of its word (high byte 0);
// then the end-of-file record. Only the memories `space` gives are written: a
// program word or EEPROM byte beyond the chip's size is left out. A record
// carries at most kWordsPerRecord words and never runs from one memory into
// the next. Digits are upper case and each line ends in "\n".
//
// A word is written as its low 16 bits; everything read from a chip or from a
// file fits them.
std::string HexFileText(const ChipImage& image, const ChipSpace& space, InputFormat format);

}  // namespace vestra
