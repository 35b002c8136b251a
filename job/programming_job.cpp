#include "job/programming_job.h"

#include "device/device_operations.h"
#include "device/failure_message.h"
#include "device/port_lines.h"
#include "hexfile/file_source.h"
#include "hexfile/hex_reader.h"
#include "hexfile/text_source.h"
#include "job/config_word.h"
#include "job/input_file.h"

namespace vestra {

namespace {
constexpr int kWordLimit = static_cast<int>(kProgramWords);
}

void ProgrammingJob::ApplyDialogSettings() {
  // A refused value has been reported by the front end already; the job goes
  // on with the fields as the exchange left them.
  controls_.ExchangeFromControls();
  state_.configWord = ConfigWordFromFields(controls_.Fields(), controls_.Options().chip->config);
  state_.inputFormat = InputFormatFromFields(controls_.Fields());
}

JobOutcome ProgrammingJob::Run() {
  try {
    RunSteps();
  } catch (const FailureMessage& failure) {
    person_.ShowFailure(failure.Text(), failure.Detail());
    return JobOutcome::Failed;
  }
  return cancelFlag_ == 1 ? JobOutcome::Cancelled : JobOutcome::Completed;
}

void ProgrammingJob::RunSteps() {
  cancelFlag_ = 0;
  summary_ = {};
  const std::uint32_t start = clock_.timeGetTime();
  // The control, not the field: Browse writes the control only.
  const InputFile file(controls_.FileNameText());
  ApplyDialogSettings();

  // The port is held for this job only and released on every way out.
  const auto port = ports_.Connect();
  PortLines lines(*port, clock_, state_.lineShadow);
  lines.PrepareProgrammer(state_.programImage);

  FileSource bytes(file.Stream());
  TextSource text(bytes);
  ReadHexFile(text, state_.programImage, kWordLimit, state_.inputFormat);

  controls_.ExchangeFromControls();
  const ChipDescription& chip = *controls_.Options().chip;
  summary_.configLayout = chip.config;
  DeviceOperations operations(lines, person_, chip, state_.programImage, state_.configWord,
                              cancelFlag_);
  // A pass counts as done only when it was not cancelled; a failed one throws.
  const auto done = [this] { return cancelFlag_ != 1; };
  switch (controls_.Fields().mode) {
    case kVerify:
      operations.VerifyDevice();
      if (done()) {
        summary_.wordsVerified = chip.programWords;
      }
      break;
    case kErase:
      operations.EraseDevice();
      if (done()) {
        summary_.wordsBlank = chip.programWords;
      }
      break;
    default:
      operations.ProgramDevice();
      if (done()) {
        summary_.wordsWritten = chip.programWords;
        operations.VerifyDevice();
      }
      if (done()) {
        summary_.wordsVerified = chip.programWords;
        operations.ProgramConfiguration();
        summary_.configWordWritten = state_.configWord;
      }
      break;
  }
  lines.LeaveProgrammingMode();
  // Unsigned difference: right across the clock's wrap.
  summary_.elapsedMs = clock_.timeGetTime() - start;
}

}  // namespace vestra
