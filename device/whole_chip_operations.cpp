// The passes over the memories beyond program memory, and the reading of a
// whole chip: what a file made by an assembler sets besides the code.
#include <array>

#include "base/failure_message.h"
#include "device/device_operations.h"
#include "device/mismatch_detail.h"

namespace vestra {

namespace {
constexpr std::uint32_t kIdLocationsStart = kIdLocationsAddress;
constexpr std::uint32_t kDeviceIdLocation = 0x2006;
constexpr std::uint32_t kByteMask = 0xFF;
// EEPROM addresses and bytes are shown with two digits.
constexpr int kByteDigits = 2;
}  // namespace

void DeviceOperations::RunEepromLoop(const char* status,
                                     const std::function<bool(std::size_t)>& wanted,
                                     const ByteStep& step) {
  const std::size_t bytes = std::min(chip_.eepromBytes, kMaxEepromBytes);
  std::int32_t count = 0;
  for (std::size_t address = 0; address < bytes; ++address) {
    count += wanted(address) ? 1 : 0;
  }
  if (count == 0) {
    return;
  }
  const auto window = person_.CreateProgressWindow();
  window->Open();
  window->SetStatusText(status);
  window->SetBarRange(kBarLower, count);
  window->SetBarStep(kBarStep);
  InProgrammingMode([&] {
    Enter();
    for (std::size_t address = 0; address < bytes; ++address) {
      if (wanted(address)) {
        if (window->TakeCancelRequest() != 0 && person_.AskYesNo(kCancelQuestion)) {
          cancelFlag_ = 1;
          return;
        }
        step(static_cast<std::uint32_t>(address));
        window->StepProgress();
      }
      // Data memory takes the low bits of the same address counter.
      serial_.SendCommand(Command::IncrementAddress);
    }
  });
  lines_.LeaveProgrammingMode();
  window->Close();
}

void DeviceOperations::ProgramIdLocations(const ChipImage& ids) {
  if (!ids.AnyIdSet()) {
    return;
  }
  if (chip_.family->idsAsOneGroup) {
    ProgramIdGroup(ids);
    return;
  }
  InProgrammingMode([&] {
    Enter();
    // The address jumps to the first ID location; the word sent with the
    // command only fills the latch, which each location loads anew.
    SendWithWord(Command::LoadConfiguration, kBlankWord);
    for (std::size_t n = 0; n < kIdLocationCount; ++n) {
      if (const auto& wanted = ids.ids[n]) {
        SendWithWord(Command::LoadData, *wanted);
        RunCycle(chip_.family->configCycle);
        const std::uint32_t read = ReadWord();
        if (read != *wanted) {
          const auto at = static_cast<std::uint32_t>(kIdLocationsStart + n);
          lines_.Annotate("FIRST MISMATCH " + MismatchDetail(at, *wanted, read, "wrote"));
          throw FailureMessage(kIdLocationVerifyFailed, MismatchDetail(at, *wanted, read, "wrote"));
        }
      }
      serial_.SendCommand(Command::IncrementAddress);
    }
  });
  lines_.LeaveProgrammingMode();
}

void DeviceOperations::ProgramIdGroup(const ChipImage& ids) {
  std::array<std::uint32_t, kIdLocationCount> words{};
  InProgrammingMode([&] {
    Enter();
    SendWithWord(Command::LoadConfiguration, kBlankWord);
    for (std::size_t n = 0; n < kIdLocationCount; ++n) {
      words[n] = ids.ids[n] ? *ids.ids[n] : ReadWord();
      serial_.SendCommand(Command::IncrementAddress);
    }
    // Back to address 0, then to the ID row: its erase, where the write
    // cannot erase, clears all four, and one cycle writes them from the latch.
    Enter();
    SendWithWord(Command::LoadConfiguration, kBlankWord);
    if (chip_.family->idErase) {
      RunCycle(*chip_.family->idErase);
    }
    for (std::size_t n = 0; n < kIdLocationCount; ++n) {
      if (n > 0) {
        serial_.SendCommand(Command::IncrementAddress);
      }
      SendWithWord(Command::LoadData, words[n]);
    }
    RunCycle(chip_.family->configCycle);
    Enter();
    SendWithWord(Command::LoadConfiguration, kBlankWord);
    for (std::size_t n = 0; n < kIdLocationCount; ++n) {
      const std::uint32_t read = ReadWord();
      if (read != words[n]) {
        const auto at = static_cast<std::uint32_t>(kIdLocationsStart + n);
        lines_.Annotate("FIRST MISMATCH " + MismatchDetail(at, words[n], read, "wrote"));
        throw FailureMessage(kIdLocationVerifyFailed, MismatchDetail(at, words[n], read, "wrote"));
      }
      serial_.SendCommand(Command::IncrementAddress);
    }
  });
  lines_.LeaveProgrammingMode();
}

void DeviceOperations::ProgramEeprom(const ChipImage& eeprom) {
  RunEepromLoop(
      kEepromStatus, [&](std::size_t address) { return eeprom.eeprom[address].has_value(); },
      [&](std::uint32_t address) {
        const std::uint32_t wanted = *eeprom.eeprom[address];
        for (const WriteCycle& cycle : chip_.family->eepromCycles) {
          SendWithWord(Command::LoadDataMemory, wanted);
          RunCycle(cycle);
        }
        serial_.SendCommand(Command::ReadDataMemory);
        const std::uint32_t read = serial_.ReadDataWord() & kByteMask;
        if (read != wanted) {
          const std::string detail = MismatchDetail(address, wanted, read, "wrote", kByteDigits);
          lines_.Annotate("FIRST MISMATCH " + detail);
          throw FailureMessage(kEepromVerifyFailed, detail);
        }
      });
}

void DeviceOperations::VerifyBeyondProgramMemory(const ChipImage& expected) {
  if (expected.AnyIdSet() || expected.config || expected.config2) {
    InProgrammingMode([&] {
      Enter();
      SendWithWord(Command::LoadConfiguration, kBlankWord);
      for (std::uint32_t at = kIdLocationsStart; at < kConfigWordLocation; ++at) {
        const std::size_t n = at - kIdLocationsStart;
        if (n < kIdLocationCount && expected.ids[n]) {
          const std::uint32_t read = ReadWord();
          if (read != *expected.ids[n]) {
            throw FailureMessage(kIdLocationVerifyFailed,
                                 MismatchDetail(at, *expected.ids[n], read));
          }
        }
        serial_.SendCommand(Command::IncrementAddress);
      }
      if (expected.config) {
        const std::uint32_t read = ReadWord();
        const std::uint32_t implemented = chip_.config.implementedBits;
        if ((read & implemented) != (*expected.config & implemented)) {
          throw FailureMessage(kConfigWordVerifyFailed,
                               MismatchDetail(kConfigWordLocation, *expected.config, read));
        }
      }
      if (expected.config2 && chip_.family->HasSecondConfigWord()) {
        serial_.SendCommand(Command::IncrementAddress);
        const std::uint32_t read = ReadWord();
        const std::uint32_t implemented = chip_.family->config2Implemented;
        if ((read & implemented) != (*expected.config2 & implemented)) {
          throw FailureMessage(kConfigWordVerifyFailed,
                               MismatchDetail(kConfigWordLocation + 1, *expected.config2, read));
        }
      }
    });
    lines_.LeaveProgrammingMode();
  }
  RunEepromLoop(
      kVerifyStatus, [&](std::size_t address) { return expected.eeprom[address].has_value(); },
      [&](std::uint32_t address) {
        serial_.SendCommand(Command::ReadDataMemory);
        const std::uint32_t read = serial_.ReadDataWord() & kByteMask;
        const std::uint32_t wanted = *expected.eeprom[address];
        if (read != wanted) {
          throw FailureMessage(kEepromVerifyFailed,
                               MismatchDetail(address, wanted, read, "expected", kByteDigits));
        }
      });
}

ChipImage DeviceOperations::ReadChip() {
  ChipImage chip;
  // Read words always pass: the pass only fills the image.
  lines_.ExpectSequentialReads(chip_.programWords);
  RunWordLoop(kReadProgramStatus, kVerifyFailed, Hints::Withheld,
              [&](std::size_t address, const WordReport& report) {
                const std::uint32_t read = ReadWord();
                chip.program[address] = read;
                report(WordRead{read, read});
              });
  if (cancelFlag_ == 1) {
    return chip;
  }
  InProgrammingMode([&] {
    Enter();
    SendWithWord(Command::LoadConfiguration, kBlankWord);
    for (std::uint32_t at = kIdLocationsStart; at < kConfigWordLocation; ++at) {
      const std::size_t n = at - kIdLocationsStart;
      if (n < kIdLocationCount) {
        chip.ids[n] = ReadWord();
      } else if (at == kDeviceIdLocation) {
        chip.deviceId = ReadWord();
      }
      serial_.SendCommand(Command::IncrementAddress);
    }
    chip.config = ReadWord();
    if (chip_.family->HasSecondConfigWord()) {
      serial_.SendCommand(Command::IncrementAddress);
      chip.config2 = ReadWord();
    }
  });
  lines_.LeaveProgrammingMode();
  RunEepromLoop(
      kReadEepromStatus, [](std::size_t) { return true; },
      [&](std::uint32_t address) {
        serial_.SendCommand(Command::ReadDataMemory);
        chip.eeprom[address] = static_cast<std::uint8_t>(serial_.ReadDataWord() & kByteMask);
      });
  return chip;
}

}  // namespace vestra
