#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/calibration.h"
#include "device/clock.h"
#include "device/operator_interface.h"
#include "device/port_connector.h"
#include "device/port_lines.h"
#include "hexfile/chip_image.h"
#include "job/job_controls.h"
#include "job/job_summary.h"
#include "job/programmer_state.h"

namespace vestra {

enum class JobOutcome { Completed, Cancelled, Failed };

// What GO runs: open the file, take the settings, check the adapter, read the
// file and run the chosen operation. Every failure of any step ends the job
// and is shown to the person here, and only here.
class ProgrammingJob {
 public:
  ProgrammingJob(JobControls& controls, OperatorInterface& person, PortConnector& ports,
                 Clock& clock, ProgrammerState& state, std::int32_t& cancelFlag)
      : controls_(controls),
        person_(person),
        ports_(ports),
        clock_(clock),
        state_(state),
        cancelFlag_(cancelFlag) {}

  // Runs the whole job. No failure passes out of it: each is shown with
  // OperatorInterface::ShowFailure before Run returns.
  JobOutcome Run();

  // Reads everything the chip holds into a hex file at `outputPath` in the
  // settings' layout, written whole or not at all: a failed or cancelled
  // read leaves an existing file as it was. An empty path reads the chip
  // only (for a look at it). Failures are shown as Run shows them.
  JobOutcome RunRead(const std::string& outputPath);
  // Erases the chip and checks that every program word is blank, with no
  // file at all (the dialog's ERASE reads its file first, as Run does).
  // Failures are shown as Run shows them.
  JobOutcome RunErase();
  // What the last RunRead read, complete when it completed.
  const ChipImage& LastRead() const { return lastRead_; }

  // What the last Run did to the chip; complete only when it completed.
  const JobSummary& Summary() const { return summary_; }
  // The chip the last job worked on: the chosen one, or the one detected.
  const ChipDescription& Chip() const { return *chip_; }

  // Takes the controls into the fields, then sets the configuration word and
  // the input format from them.
  void ApplyDialogSettings();

 private:
  // Runs `steps`, catching and showing its failure; the outcome.
  JobOutcome Guarded(const std::function<void()>& steps);
  void RunSteps();
  void ReadSteps(const std::string& outputPath);
  void EraseSteps();

  JobControls& controls_;
  OperatorInterface& person_;
  PortConnector& ports_;
  Clock& clock_;
  ProgrammerState& state_;
  std::int32_t& cancelFlag_;
  // Notes a file's configuration word whose oscillator the settings cannot
  // choose (the internal oscillator), so the boxes showing it are not taken
  // for the whole story.
  void NoteOscillatorWithoutChoice(std::uint32_t word, const ConfigLayout& layout);
  // Tells what happened to a calibrated chip's calibration.
  void NoteCalibration(const std::optional<KeptCalibration>& kept, const ChipDescription& chip);
  // Reads the device ID where the options ask, and takes the settings'
  // configuration word into the chip's layout.
  const ChipDescription& TakeChip(FrameLink& lines, const JobOptions& options);

  JobSummary summary_;
  ChipImage lastRead_;
  const ChipDescription* chip_ = &DefaultChip();
};

}  // namespace vestra
