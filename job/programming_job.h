#pragma once

#include <cstdint>

#include "device/clock.h"
#include "device/operator_interface.h"
#include "device/port_connector.h"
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

  // What the last Run did to the chip; complete only when it completed.
  const JobSummary& Summary() const { return summary_; }

  // Takes the controls into the fields, then sets the configuration word and
  // the input format from them.
  void ApplyDialogSettings();

 private:
  void RunSteps();

  JobControls& controls_;
  OperatorInterface& person_;
  PortConnector& ports_;
  Clock& clock_;
  ProgrammerState& state_;
  std::int32_t& cancelFlag_;
  JobSummary summary_;
};

}  // namespace vestra
