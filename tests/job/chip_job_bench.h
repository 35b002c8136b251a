#pragma once

#include <string>
#include <utility>
#include <vector>

#include "job/programming_job.h"
#include "sim/simulated_adapter.h"
#include "tests/job/fake_controls.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_operator.h"

namespace vestra::testing {

// Whole jobs against the emulated chip on a fake clock, with the settings as
// a first run has them (XT, INH8M, no box checked).
struct ChipJobBench {
  explicit ChipJobBench(SimulatedAdapterOptions options = {}) : adapter(view, std::move(options)) {
    controls.controls.oscillator = 1;
    controls.controls.formatChoice = 0;
  }
  // Runs the operation on the file; the failures shown.
  std::vector<std::string> RunJob(std::int32_t mode, const std::string& file) {
    controls.controls.mode = mode;
    controls.controls.fileName = file;
    person.log.clear();
    person.failureDetails.clear();
    ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
    outcome = job.Run();
    summary = job.Summary();
    return person.Failures();
  }
  // Reads the chip into `output`; the failures shown.
  std::vector<std::string> RunRead(const std::string& output) {
    person.log.clear();
    person.failureDetails.clear();
    ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
    outcome = job.RunRead(output);
    summary = job.Summary();
    read = job.LastRead();
    return person.Failures();
  }

  FakeClock clock{0, 1};
  FakeClockView view{clock};
  SimulatedAdapter adapter;
  BorrowedPortConnector connector{adapter};
  FakeControls controls;
  ProgrammerState state;
  ScriptedOperator person{&state.lineShadow};
  std::int32_t cancelFlag = 0;
  JobOutcome outcome = JobOutcome::Completed;
  JobSummary summary;
  ChipImage read;
};

}  // namespace vestra::testing
