#include "job/config_word.h"

namespace vestra {

namespace {
constexpr std::int32_t kFormatInh16m = 1;
constexpr std::int32_t kLastOscillator = 3;  // RC
}  // namespace

std::uint32_t ConfigWordFromFields(const DialogFields& fields, const ConfigLayout& layout) {
  // LP, and any value that names no button, leaves the oscillator bits at 00.
  std::uint32_t word = layout.otherBits;
  if (fields.oscillator >= 1 && fields.oscillator <= kLastOscillator) {
    word |=
        layout.oscillatorCodes[static_cast<std::size_t>(fields.oscillator)] & layout.oscillatorMask;
  }
  if (fields.watchdogTimer != 0) {
    word |= layout.watchdogOn;
  }
  if ((fields.powerUpTimer != 0) == layout.powerUpTimerOnWhenSet) {
    word |= layout.powerUpTimerBit;
  }
  if (fields.codeProtection == 0) {
    word |= layout.codeProtectionBits;
  }
  return word;
}

DialogFields FieldsFromConfigWord(std::uint32_t word, const ConfigLayout& layout) {
  DialogFields fields;
  // An oscillator the dialog has no button for shows as the one its low two
  // bits name, as on the 'F84.
  fields.oscillator = static_cast<std::int32_t>(word & 0x03);
  for (std::size_t index = 0; index < layout.oscillatorCodes.size(); ++index) {
    if ((word & layout.oscillatorMask) == layout.oscillatorCodes[index]) {
      fields.oscillator = static_cast<std::int32_t>(index);
    }
  }
  fields.watchdogTimer = (word & layout.watchdogOn) != 0 ? 1 : 0;
  fields.powerUpTimer = ((word & layout.powerUpTimerBit) != 0) == layout.powerUpTimerOnWhenSet;
  fields.codeProtection = IsCodeProtected(word, layout) ? 1 : 0;
  return fields;
}

InputFormat InputFormatFromFields(const DialogFields& fields) {
  return fields.formatChoice == kFormatInh16m ? InputFormat::Inh16m : InputFormat::Inh8m;
}

}  // namespace vestra
