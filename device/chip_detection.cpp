#include "device/chip_detection.h"

#include "device/device_operations.h"

namespace vestra {

namespace {

std::uint32_t ReadDeviceId(FrameLink& lines, EntryOrder order) {
  try {
    lines.EnterProgrammingMode(order);
    lines.SendCommand(Command::LoadConfiguration);
    lines.WriteDataWord(kBlankWord);
    for (int i = 0; i < kStepsToDeviceId; ++i) {
      lines.SendCommand(Command::IncrementAddress);
    }
    lines.SendCommand(Command::ReadData);
    const std::uint32_t read = lines.ReadDataWord();
    lines.LeaveProgrammingMode();
    return read;
  } catch (...) {
    try {
      lines.LeaveProgrammingMode();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

ChipIdentity ReadChipIdentity(FrameLink& lines) {
  ChipIdentity identity;
  for (const EntryOrder order : {EntryOrder::VddFirst, EntryOrder::VppFirst}) {
    const std::uint32_t read = ReadDeviceId(lines, order);
    if (const ChipDescription* chip = ChipWithDeviceId(read)) {
      return ChipIdentity{chip, read};
    }
    // An unknown ID is kept over a blank read: it is what there is to report.
    if (!identity.HasId()) {
      identity.deviceIdRead = read;
    }
  }
  return identity;
}

}  // namespace vestra
