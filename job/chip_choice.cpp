#include "job/chip_choice.h"

#include "base/failure_message.h"
#include "base/hex_value.h"
#include "device/chip_detection.h"

namespace vestra {

namespace {

// "PIC16F628A (device ID 0x1066, revision 6)".
std::string Identified(const ChipIdentity& identity) {
  const std::uint32_t revision = identity.deviceIdRead & identity.chip->family->revisionMask;
  return std::string(identity.chip->name) + " (device ID " + HexValue(identity.deviceIdRead, 4) +
         ", revision " + std::to_string(revision) + ")";
}

std::string KnownChips() {
  std::string list;
  for (const ChipDescription& chip : ChipTable()) {
    list += (list.empty() ? "" : ", ") + std::string(chip.name);
  }
  return list;
}

}  // namespace

const ChipDescription& ChooseChip(FrameLink& lines, ChipChoice choice,
                                  const ChipDescription& chosen, std::vector<std::string>& notes,
                                  std::string& detected) {
  if (choice == ChipChoice::Given || (choice == ChipChoice::Checked && !chosen.deviceId)) {
    return chosen;
  }
  const ChipIdentity identity = ReadChipIdentity(lines);
  if (identity.chip == nullptr && identity.HasId()) {
    throw FailureMessage(kUnknownChipMessage,
                         "the chip reads device ID " + HexValue(identity.deviceIdRead, 4) +
                             ", which is none of the chips known: " + KnownChips());
  }
  if (choice == ChipChoice::Checked) {
    if (identity.chip != nullptr && identity.chip != &chosen) {
      throw FailureMessage(kWrongChipMessage, "the chip in the socket reads as a " +
                                                  Identified(identity) + ", not the " +
                                                  chosen.name + " chosen");
    }
    return chosen;
  }
  if (identity.chip == nullptr) {
    notes.push_back("the chip has no device ID: taken as a " + std::string(DefaultChip().name) +
                    "; choose a PIC16F83 or PIC16C84 by name (--chip) if it is one");
    return DefaultChip();
  }
  detected = Identified(identity);
  return *identity.chip;
}

}  // namespace vestra
