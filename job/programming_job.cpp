#include "job/programming_job.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "base/failure_message.h"
#include "base/hex_value.h"
#include "device/device_operations.h"
#include "device/port_lines.h"
#include "hexfile/file_source.h"
#include "hexfile/hex_reader.h"
#include "hexfile/hex_writer.h"
#include "hexfile/text_source.h"
#include "job/chip_choice.h"
#include "job/config_word.h"
#include "job/config_word_description.h"
#include "job/input_file.h"
#include "job/output_file.h"

namespace vestra {

namespace {
std::size_t CountUsedWords(const ProgramImage& image, const ChipDescription& chip) {
  return static_cast<std::size_t>(
      std::count_if(image.begin(), image.begin() + static_cast<long>(chip.programWords),
                    [](std::uint32_t word) { return word != kBlankWord; }));
}

std::size_t CountIdsSet(const ChipImage& image) {
  return static_cast<std::size_t>(std::count_if(image.ids.begin(), image.ids.end(),
                                                [](const auto& id) { return id.has_value(); }));
}

std::size_t CountEepromSet(const ChipImage& image) {
  return static_cast<std::size_t>(std::count_if(image.eeprom.begin(), image.eeprom.end(),
                                                [](const auto& byte) { return byte.has_value(); }));
}
}  // namespace

void ProgrammingJob::ApplyDialogSettings() {
  // A refused value has been reported by the front end already; the job goes
  // on with the fields as the exchange left them.
  controls_.ExchangeFromControls();
  state_.configWord = ConfigWordFromFields(controls_.Fields(), controls_.Options().chip->config);
  state_.inputFormat = InputFormatFromFields(controls_.Fields());
}

const ChipDescription& ProgrammingJob::TakeChip(FrameLink& lines, const JobOptions& options) {
  chip_ =
      &ChooseChip(lines, options.chipChoice, *options.chip, summary_.notes, summary_.detectedChip);
  if (chip_ != options.chip) {
    state_.configWord = ConfigWordFromFields(controls_.Fields(), chip_->config);
  }
  if (options.config) {
    state_.configWord = *options.config;
  }
  return *chip_;
}

void ProgrammingJob::NoteOscillatorWithoutChoice(std::uint32_t word, const ConfigLayout& layout) {
  const std::uint32_t oscillator = word & layout.oscillatorMask;
  if (std::find(layout.oscillatorCodes.begin(), layout.oscillatorCodes.end(), oscillator) !=
      layout.oscillatorCodes.end()) {
    return;
  }
  for (const ConfigFieldValue& field : DecodeConfigWord(word, layout)) {
    const ConfigField* named = nullptr;
    for (const ConfigField& candidate : layout.fields) {
      if (candidate.name == field.name) {
        named = &candidate;
      }
    }
    if (named != nullptr && named->mask == layout.oscillatorMask) {
      // The internal oscillator of the 8- and 14-pin parts has no button: a
      // file's word is the way to it.
      summary_.notes.push_back("the file's configuration word selects the " + field.meaning +
                               ", which the oscillator settings have no choice for: it was "
                               "programmed as the file sets it");
      return;
    }
  }
}

void ProgrammingJob::NoteCalibration(const std::optional<KeptCalibration>& kept,
                                     const ChipDescription& chip) {
  if (!kept) {
    return;
  }
  const std::size_t at = chip.programWords - chip.calibrationWords;
  const std::uint32_t inFile = state_.programImage[at];
  if (inFile != kBlankWord && kept->osccalWritten != inFile) {
    summary_.notes.push_back("the file's word at " + HexValue(static_cast<std::uint32_t>(at)) +
                             ", " + HexValue(inFile) +
                             ", was left for the chip's own oscillator calibration "
                             "(--osccal-from-file writes the file's)");
  }
  if (kept->osccalWritten) {
    summary_.notes.push_back(
        "oscillator calibration kept: OSCCAL " + HexValue(*kept->osccalWritten) + " at " +
        HexValue(static_cast<std::uint32_t>(at)) + ", band gap " +
        std::to_string(kept->bandGapBits >> std::countr_zero(chip.config.calibrationBits)));
  } else {
    summary_.notes.push_back(
        "the chip's oscillator calibration was already lost; band gap " +
        std::to_string(kept->bandGapBits >> std::countr_zero(chip.config.calibrationBits)) +
        " kept");
  }
}

JobOutcome ProgrammingJob::Run() {
  return Guarded([this] { RunSteps(); });
}

JobOutcome ProgrammingJob::RunRead(const std::string& outputPath) {
  return Guarded([&] { ReadSteps(outputPath); });
}

JobOutcome ProgrammingJob::RunErase() {
  return Guarded([this] { EraseSteps(); });
}

JobOutcome ProgrammingJob::Guarded(const std::function<void()>& steps) {
  try {
    steps();
  } catch (const RecordBeyondProgramMemory& failure) {
    // The file is sound; only the reading that was asked for cannot take it.
    const std::string remedy = controls_.WholeFileRemedy();
    person_.ShowFailure(failure.Text(),
                        remedy.empty() ? failure.Detail() : failure.Detail() + "\n" + remedy);
    return JobOutcome::Failed;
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
  const JobOptions options = controls_.Options();
  chip_ = options.chip;

  // The port is held for this job only and released on every way out.
  const auto link = ports_.ConnectLink(clock_, state_.lineShadow);
  FrameLink& lines = *link;
  lines.PrepareProgrammer(state_.programImage);
  const ChipDescription& chip = TakeChip(lines, options);

  FileSource bytes(file.Stream());
  TextSource text(bytes);
  // What the file sets beyond program memory; nothing unless it is read whole.
  ChipImage fromFile;
  if (options.wholeFile) {
    ReadWholeChip(text, fromFile, SpaceOf(chip), state_.inputFormat);
    state_.programImage = fromFile.program;
    if (fromFile.config && options.config) {
      summary_.notes.push_back("the file's configuration word " + HexValue(*fromFile.config) +
                               " was replaced by the one given, " + HexValue(state_.configWord));
      fromFile.config = state_.configWord;
    } else if (fromFile.config && options.settingsOverFileConfig) {
      summary_.notes.push_back("the file's configuration word " + HexValue(*fromFile.config) +
                               " was replaced by the settings' " + HexValue(state_.configWord));
      fromFile.config = state_.configWord;
    } else if (fromFile.config) {
      state_.configWord = *fromFile.config;
      summary_.fileConfigWord = state_.configWord;
      NoteOscillatorWithoutChoice(*fromFile.config, chip.config);
    }
  } else {
    // The chosen chip's size is the limit: a smaller chip wraps its address,
    // so a word beyond it would land on another one.
    ReadHexFile(text, state_.programImage, static_cast<int>(chip.programWords), state_.inputFormat,
                chip.name);
  }

  controls_.ExchangeFromControls();
  summary_.configLayout = chip.config;
  DeviceOperations operations(lines, person_, chip, state_.programImage, state_.configWord,
                              cancelFlag_);
  if (options.config2) {
    fromFile.config2 = options.config2;
  }
  if (fromFile.config2) {
    operations.SetSecondConfigWord(*fromFile.config2);
  }
  operations.SetIdsFromFile(fromFile);
  operations.SetCalibrationChoice(options.calibration);
  // A pass counts as done only when it was not cancelled; a failed one throws.
  const auto done = [this] { return cancelFlag_ != 1; };
  switch (controls_.Fields().mode) {
    case kVerify:
      operations.VerifyDevice();
      if (done()) {
        summary_.wordsVerified = chip.programWords;
        operations.VerifyBeyondProgramMemory(fromFile);
      }
      break;
    case kErase:
      operations.EraseDevice();
      if (done()) {
        summary_.wordsBlank = chip.programWords - chip.calibrationWords;
      }
      break;
    default:
      if (options.onlyUsedWords) {
        if (operations.ProgramUsedWords() == EraseUsed::WholeChip) {
          summary_.notes.push_back(
              "the chip was code-protected, so it was erased whole: its data EEPROM, ID "
              "locations and configuration word too");
        }
      } else {
        operations.ProgramDevice();
      }
      if (done()) {
        summary_.wordsWritten =
            options.onlyUsedWords ? CountUsedWords(state_.programImage, chip) : chip.programWords;
        operations.VerifyDevice();
      }
      if (done()) {
        summary_.wordsVerified = chip.programWords;
        operations.ProgramIdLocations(fromFile);
        summary_.idsWritten = CountIdsSet(fromFile);
        // Data EEPROM before the configuration word: the protection, if the
        // word asks for it, comes last.
        operations.ProgramEeprom(fromFile);
      }
      if (done()) {
        summary_.eepromBytesWritten = CountEepromSet(fromFile);
        operations.ProgramConfiguration();
        summary_.configWordWritten = operations.ConfigWordToWrite();
      }
      break;
  }
  NoteCalibration(operations.Calibration(), chip);
  lines.LeaveProgrammingMode();
  // Unsigned difference: right across the clock's wrap.
  summary_.elapsedMs = clock_.timeGetTime() - start;
}

void ProgrammingJob::ReadSteps(const std::string& outputPath) {
  cancelFlag_ = 0;
  summary_ = {};
  lastRead_ = {};
  const std::uint32_t start = clock_.timeGetTime();
  // Made before the chip is touched, so that a file that cannot be written
  // fails first; committed only once the chip has been read whole.
  std::optional<OutputFile> output;
  if (!outputPath.empty()) {
    output.emplace(outputPath);
  }
  ApplyDialogSettings();
  const JobOptions options = controls_.Options();
  chip_ = options.chip;

  const auto link = ports_.ConnectLink(clock_, state_.lineShadow);
  FrameLink& lines = *link;
  lines.PrepareProgrammer(state_.programImage);
  const ChipDescription& chip = TakeChip(lines, options);
  summary_.configLayout = chip.config;
  DeviceOperations operations(lines, person_, chip, state_.programImage, state_.configWord,
                              cancelFlag_);
  lastRead_ = operations.ReadChip();
  lines.LeaveProgrammingMode();
  if (cancelFlag_ == 1) {
    return;
  }
  // What a protected chip answers for its program memory is not its code: the
  // file leaves it out rather than pass the zeros on as a program.
  ChipImage forFile = lastRead_;
  if (lastRead_.config && IsCodeProtected(*lastRead_.config, chip.config)) {
    summary_.notes.push_back(output ? "the chip is code-protected: its program memory reads as "
                                      "zeros and is left out of the file"
                                    : "the chip is code-protected: its program memory reads as "
                                      "zeros");
    forFile.program.fill(kBlankWord);
  }
  if (output) {
    output->Write(HexFileText(forFile, SpaceOf(chip), state_.inputFormat));
    output->Commit();
    summary_.readInto = outputPath;
  }
  summary_.elapsedMs = clock_.timeGetTime() - start;
}

void ProgrammingJob::EraseSteps() {
  cancelFlag_ = 0;
  summary_ = {};
  const std::uint32_t start = clock_.timeGetTime();
  ApplyDialogSettings();
  const JobOptions options = controls_.Options();
  chip_ = options.chip;

  // Through the link, as every other job: a USB adapter has no port registers.
  const auto link = ports_.ConnectLink(clock_, state_.lineShadow);
  FrameLink& lines = *link;
  lines.PrepareProgrammer(state_.programImage);
  const ChipDescription& chip = TakeChip(lines, options);
  summary_.configLayout = chip.config;
  DeviceOperations operations(lines, person_, chip, state_.programImage, state_.configWord,
                              cancelFlag_);
  operations.SetCalibrationChoice(options.calibration);
  operations.EraseDevice();
  if (cancelFlag_ != 1) {
    summary_.wordsBlank = chip.programWords - chip.calibrationWords;
  }
  NoteCalibration(operations.Calibration(), chip);
  lines.LeaveProgrammingMode();
  summary_.elapsedMs = clock_.timeGetTime() - start;
}

}  // namespace vestra
