#include "device/device_operations.h"

#include "base/failure_message.h"
#include "device/mismatch_detail.h"

namespace vestra {

namespace {
// Written as the load-configuration data word of the erase sequence; the chip
// ignores it there.
constexpr std::uint32_t kEraseLoadWord = 0x00FF;
}  // namespace

void DeviceOperations::SendWithWord(Command command, std::uint32_t word) {
  serial_.SendCommand(command);
  serial_.WriteDataWord(word);
}

std::uint32_t DeviceOperations::ReadWord() {
  serial_.SendCommand(Command::ReadData);
  return serial_.ReadDataWord();
}

void DeviceOperations::InProgrammingMode(const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    // The error that got here is the one worth reporting; should the port fail
    // again on the way out, that second error adds nothing.
    try {
      lines_.LeaveProgrammingMode();
    } catch (...) {
    }
    throw;
  }
}

void DeviceOperations::RunWordLoop(const char* status, const char* failure, Hints hints,
                                   const WordStep& step, Entry entry, const WordFilter& takesPart) {
  std::size_t words = chip_.programWords;
  if (takesPart) {
    std::size_t taking = 0;
    for (std::size_t address = 0; address < chip_.programWords; ++address) {
      taking += takesPart(address) ? 1 : 0;
    }
    words = taking;
  }
  // The window is destroyed on every way out of this function; on a failure
  // that happens as the exception leaves, after the chip has left programming mode.
  const auto window = person_.CreateProgressWindow();
  window->Open();
  window->SetStatusText(status);
  window->SetBarRange(kBarLower, static_cast<std::int32_t>(words));
  window->SetBarStep(kBarStep);

  bool failed = false;
  std::string detail;
  InProgrammingMode([&] {
    if (entry == Entry::Enters) {
      lines_.EnterProgrammingMode();
    }
    ReadHistory history;
    for (std::size_t address = 0; address < chip_.programWords; ++address) {
      if (takesPart && !takesPart(address)) {
        serial_.SendCommand(Command::IncrementAddress);
        continue;
      }
      if (window->TakeCancelRequest() != 0 && person_.AskYesNo(kCancelQuestion)) {
        cancelFlag_ = 1;
        return;
      }
      const WordRead word = step(address);
      history.Add(word.read);
      if (word.read != word.expected) {
        const auto at = static_cast<std::uint32_t>(address);
        detail = hints == Hints::Given ? MismatchDetail(at, word.expected, word.read, history)
                                       : MismatchDetail(at, word.expected, word.read);
        // Marked before the leave sequence, so a trace shows it beside the read.
        lines_.Annotate("FIRST MISMATCH " + MismatchDetail(at, word.expected, word.read));
        failed = true;
        return;
      }
      serial_.SendCommand(Command::IncrementAddress);
      window->StepProgress();
    }
  });
  lines_.LeaveProgrammingMode();
  if (failed) {
    throw FailureMessage(failure, detail);
  }
  window->Close();
}

DeviceOperations::WordRead DeviceOperations::ProgramWordAt(std::size_t address) {
  const std::uint32_t wanted = image_[address];
  SendWithWord(Command::LoadData, wanted);
  serial_.SendCommand(Command::BeginProgramming);
  lines_.WaitMs(kProgrammingWaitMs);
  // The whole image word is compared: a word above 14 bits cannot be
  // programmed and must fail here rather than pass truncated.
  return WordRead{wanted, ReadWord()};
}

void DeviceOperations::MoveToConfigWord() {
  // Load configuration only moves the address here: its data word stays in the
  // latch, as nothing begins a programming cycle.
  SendWithWord(Command::LoadConfiguration, kBlankWord);
  for (int i = 0; i < kStepsToConfigWord; ++i) {
    serial_.SendCommand(Command::IncrementAddress);
  }
}

void DeviceOperations::EraseWholeChip() {
  // The code-protection disable sequence: it erases program memory, the
  // configuration word, the ID locations and the data EEPROM whether or not
  // the chip was protected, which makes it the one erase that always works.
  SendWithWord(Command::LoadConfiguration, kEraseLoadWord);
  for (int i = 0; i < kStepsToConfigWord; ++i) {
    serial_.SendCommand(Command::IncrementAddress);
  }
  serial_.SendCommand(Command::EraseSetup1);
  serial_.SendCommand(Command::EraseSetup2);
  serial_.SendCommand(Command::BeginProgramming);
  lines_.WaitMs(kProgrammingWaitMs);
  serial_.SendCommand(Command::EraseSetup1);
  serial_.SendCommand(Command::EraseSetup2);
}

void DeviceOperations::BulkEraseProgramMemory(const BulkEraseProcedure& procedure) {
  lines_.Annotate(std::string("BULK ERASE by ") + procedure.name);
  SendWithWord(Command::LoadData, kBlankWord);
  for (const Command code : procedure.beforeCycle) {
    serial_.SendCommand(code);
  }
  serial_.SendCommand(Command::BeginProgramming);
  lines_.WaitMs(kProgrammingWaitMs);
  for (const Command code : procedure.afterCycle) {
    serial_.SendCommand(code);
  }
}

void DeviceOperations::ProgramDevice() {
  RunWordLoop(kProgrammingStatus, kProgrammingVerifyFailed, Hints::Given,
              [this](std::size_t address) { return ProgramWordAt(address); });
}

EraseUsed DeviceOperations::ProgramUsedWords() {
  EraseUsed erase = EraseUsed::ProgramMemory;
  InProgrammingMode([&] {
    lines_.EnterProgrammingMode();
    // The device ID tells the parts of a row apart where they erase differently;
    // it is read on the way to the configuration word.
    std::uint32_t deviceId = 0;
    if (chip_.deviceId) {
      SendWithWord(Command::LoadConfiguration, kBlankWord);
      for (int i = 0; i < kStepsToDeviceId; ++i) {
        serial_.SendCommand(Command::IncrementAddress);
      }
      deviceId = ReadWord();
      serial_.SendCommand(Command::IncrementAddress);
    } else {
      MoveToConfigWord();
    }
    const BulkEraseProcedure& procedure = BulkEraseFor(chip_, deviceId);
    const bool isProtected = IsCodeProtected(ReadWord(), chip_.config);
    if (isProtected) {
      erase = EraseUsed::WholeChip;
      EraseWholeChip();
    }
    // Entering again without leaving first drops the programming voltage for
    // the transition, and the chip starts over at address 0: the only way back
    // from configuration memory. The bulk erase waits until then: on the 'A'
    // part, a bulk erase given with the address in configuration memory clears
    // the ID locations as well.
    lines_.EnterProgrammingMode();
    if (!isProtected) {
      BulkEraseProgramMemory(procedure);
    }
    // Only the used words are written: the erase has blanked the others. The
    // hints stay on, unlike after ERASE: every word read here was just
    // written, so a chip that answers them all alike is telling something.
    RunWordLoop(
        kProgrammingStatus, kProgrammingVerifyFailed, Hints::Given,
        [this](std::size_t address) { return ProgramWordAt(address); }, Entry::AtAddressZero,
        [this](std::size_t address) { return image_[address] != kBlankWord; });
  });
  return erase;
}

void DeviceOperations::VerifyDevice() {
  lines_.ExpectSequentialReads(chip_.programWords);
  RunWordLoop(kVerifyStatus, kVerifyFailed, Hints::Given, [this](std::size_t address) {
    return WordRead{image_[address], ReadWord()};
  });
}

void DeviceOperations::EraseDevice() {
  InProgrammingMode([&] {
    lines_.EnterProgrammingMode();
    EraseWholeChip();
    // The blank check enters programming mode again without leaving it first:
    // the programming voltage drops for the transition and the chip starts
    // over at address 0. Until it has entered, the chip is still in
    // programming mode from the erase, so its window is opened inside this
    // guard too.
    lines_.ExpectSequentialReads(chip_.programWords);
    RunWordLoop(kVerifyStatus, kVerifyFailed, Hints::Withheld, [this](std::size_t /*address*/) {
      return WordRead{kBlankWord, ReadWord()};
    });
  });
}

void DeviceOperations::ProgramConfiguration() {
  bool failed = false;
  std::uint32_t read = 0;
  InProgrammingMode([&] {
    lines_.EnterProgrammingMode();
    SendWithWord(Command::LoadConfiguration, configWord_);
    // Past the ID locations, which are left as they are.
    for (int i = 0; i < kStepsToConfigWord; ++i) {
      serial_.SendCommand(Command::IncrementAddress);
    }
    SendWithWord(Command::LoadData, configWord_);
    serial_.SendCommand(Command::BeginProgramming);
    lines_.WaitMs(kProgrammingWaitMs);
    read = ReadWord();
    const std::uint32_t implemented = chip_.config.implementedBits;
    failed = (read & implemented) != (configWord_ & implemented);
    if (failed) {
      lines_.Annotate("FIRST MISMATCH " +
                      MismatchDetail(kConfigWordLocation, configWord_, read, "wrote"));
    }
  });
  lines_.LeaveProgrammingMode();
  if (failed) {
    throw FailureMessage(
        kFuseProgrammingFailure,
        "configuration word " + MismatchDetail(kConfigWordLocation, configWord_, read, "wrote"));
  }
}

}  // namespace vestra
