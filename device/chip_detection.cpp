#include "device/chip_detection.h"

#include "device/device_operations.h"
#include "device/serial_protocol.h"

namespace vestra {

namespace {

std::uint32_t ReadDeviceId(PortLines& lines, EntryOrder order) {
  SerialProtocol serial(lines);
  try {
    lines.EnterProgrammingMode(order);
    serial.SendCommand(Command::LoadConfiguration);
    serial.WriteDataWord(kBlankWord);
    for (int i = 0; i < kStepsToDeviceId; ++i) {
      serial.SendCommand(Command::IncrementAddress);
    }
    serial.SendCommand(Command::ReadData);
    const std::uint32_t read = serial.ReadDataWord();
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

ChipIdentity ReadChipIdentity(PortLines& lines) {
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
