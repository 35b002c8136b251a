#include "device/device_operations.h"

#include "device/failure_message.h"

namespace vestra {

namespace {
constexpr std::int32_t kBarLower = 0;
constexpr std::int32_t kBarUpper = static_cast<std::int32_t>(kProgramWords);
constexpr std::int32_t kBarStep = 1;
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

void DeviceOperations::RunWordLoop(const char* status, const char* failure, const WordStep& step) {
  // The window is destroyed on every way out of this function; on a failure
  // that happens as the exception leaves, after the chip has left programming mode.
  const auto window = person_.CreateProgressWindow();
  window->Open();
  window->SetStatusText(status);
  window->SetBarRange(kBarLower, kBarUpper);
  window->SetBarStep(kBarStep);

  bool failed = false;
  InProgrammingMode([&] {
    lines_.EnterProgrammingMode();
    for (std::size_t address = 0; address < kProgramWords; ++address) {
      if (window->TakeCancelRequest() != 0 && person_.AskYesNo(kCancelQuestion)) {
        cancelFlag_ = 1;
        return;
      }
      if (!step(address)) {
        failed = true;
        return;
      }
      serial_.SendCommand(Command::IncrementAddress);
      window->StepProgress();
    }
  });
  lines_.LeaveProgrammingMode();
  if (failed) {
    throw FailureMessage(failure);
  }
  window->Close();
}

void DeviceOperations::ProgramDevice() {
  RunWordLoop(kProgrammingStatus, kProgrammingVerifyFailed, [this](std::size_t address) {
    const std::uint32_t wanted = image_[address];
    SendWithWord(Command::LoadData, wanted);
    serial_.SendCommand(Command::BeginProgramming);
    lines_.WaitMs(kProgrammingWaitMs);
    // The whole image word is compared: a word above 14 bits cannot be
    // programmed and must fail here rather than pass truncated.
    return ReadWord() == wanted;
  });
}

void DeviceOperations::VerifyDevice() {
  RunWordLoop(kVerifyStatus, kVerifyFailed,
              [this](std::size_t address) { return ReadWord() == image_[address]; });
}

void DeviceOperations::EraseDevice() {
  InProgrammingMode([&] {
    lines_.EnterProgrammingMode();
    // The code-protection disable sequence: it erases program memory, the
    // configuration word and the ID locations whether or not the chip was
    // protected, which makes it the one erase that always works.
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
    // The blank check enters programming mode again without leaving it first:
    // the programming voltage drops for the transition and the chip starts
    // over at address 0. Until it has entered, the chip is still in
    // programming mode from the erase, so its window is opened inside this
    // guard too.
    RunWordLoop(kVerifyStatus, kVerifyFailed,
                [this](std::size_t /*address*/) { return ReadWord() == kBlankWord; });
  });
}

void DeviceOperations::ProgramConfiguration() {
  bool failed = false;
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
    failed = (ReadWord() & kConfigWordMask) != configWord_;
  });
  lines_.LeaveProgrammingMode();
  if (failed) {
    throw FailureMessage(kFuseProgrammingFailure);
  }
}

}  // namespace vestra
