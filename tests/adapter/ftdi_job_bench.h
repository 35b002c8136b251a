#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adapter/ftdi_port_connector.h"
#include "job/programming_job.h"
#include "sim/ftdi_stand_in.h"
#include "tests/job/fake_controls.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_operator.h"

namespace vestra::testing {

// Whole jobs through an FT232R stand-in with the emulated chip on the board:
// `board` is how the board is wired, `adapter` the map the job is told to use.
struct FtdiJobBench {
  FtdiJobBench(const PinMap& board, const PinMap& adapter, FtdiStandInOptions options = {},
               std::string serial = "")
      : device(view, board, std::move(options)),
        connector(LendingMaker(device), std::move(serial), adapter, guard) {
    controls.controls.oscillator = 1;
    controls.controls.formatChoice = 0;
  }

  std::vector<std::string> RunJob(std::int32_t mode, const std::string& file) {
    controls.controls.mode = mode;
    controls.controls.fileName = file;
    person.log.clear();
    person.failureDetails.clear();
    ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
    outcome = job.Run();
    return person.Failures();
  }

  FakeClock clock{0, 1};
  FakeClockView view{clock};
  FtdiStandIn device;
  ProcessEndGuard guard;
  FtdiPortConnector connector;
  FakeControls controls;
  ProgrammerState state;
  ScriptedOperator person;
  std::int32_t cancelFlag = 0;
  JobOutcome outcome = JobOutcome::Completed;
};

}  // namespace vestra::testing
