#pragma once

#include <cstdint>
#include <utility>

#include "job/job_controls.h"
#include "job/programming_job.h"
#include "sim/simulated_adapter.h"
#include "tests/support/digest_port.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fixtures.h"
#include "tests/support/scripted_operator.h"

namespace vestra::testing {

// A PROGRAMMING job of program_inh8m.hex (XT, watchdog on) as the dialog ran
// it before there was a choice of chip, recorded once on the older part: every
// port access, its value and the time since the one before, as one digest.
inline constexpr std::uint64_t kRecordedAccesses = 270722;
inline constexpr std::uint64_t kRecordedDigest = 3848593743714679662ull;

// The same job through `controls` on an emulated 'C84: the accesses and the
// digest it makes, and how it ended.
struct SequenceRun {
  JobOutcome outcome;
  std::uint64_t accesses;
  std::uint64_t digest;
  std::uint32_t configWord;  // what the chip holds afterwards
};

inline SequenceRun RunRecordedJob(JobControls& controls) {
  FakeClock clock{0, 1};
  FakeClockView view{clock};
  SimulatedAdapterOptions options;
  options.chip.model = PicModel::Pic16C84;
  SimulatedAdapter adapter(view, options);
  DigestPort port(adapter, clock);
  BorrowedPortConnector connector(port);
  ProgrammerState state;
  ScriptedOperator person{&state.lineShadow};
  std::int32_t cancelFlag = 0;
  ProgrammingJob job(controls, person, connector, clock, state, cancelFlag);
  const JobOutcome outcome = job.Run();
  return {outcome, port.Accesses(), port.Digest(), adapter.Chip()->ConfigWord()};
}

// The dialog's fields for that job.
inline DialogFields RecordedJobFields() {
  DialogFields fields;
  fields.oscillator = 1;
  fields.formatChoice = 0;
  fields.watchdogTimer = 1;
  fields.mode = kProgramming;
  fields.fileName = FixturePath("program_inh8m.hex");
  return fields;
}

}  // namespace vestra::testing
