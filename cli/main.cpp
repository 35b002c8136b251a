// vestra-cli: the programming job from the command line.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_controls.h"
#include "cli/cli_options.h"
#include "cli/terminal_operator.h"
#include "device/clock.h"
#include "device/failure_message.h"
#include "job/programming_job.h"
#include "job/stop_signals.h"
#include "sim/port_selection.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;  // as a shell reports a command ended by Ctrl-C

}  // namespace

int main(int argc, char** argv) {
  using namespace vestra;
  // First of all: from here on a Ctrl-C cannot kill the process in the middle
  // of a line sequence.
  StopSignals stop;

  const CliParse parse = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parse.options) {
    std::fprintf(stderr, "vestra-cli: %s\nTry 'vestra-cli --help'.\n", parse.error.c_str());
    return kExitUsage;
  }
  const CliOptions& options = *parse.options;
  if (options.help) {
    std::fputs(CliUsage().c_str(), stdout);
    return kExitDone;
  }
  if (options.version) {
    std::puts("vestra-cli 1.02");
    return kExitDone;
  }

  MonotonicClock clock;
  bool saveFailed = false;
  std::optional<PortSelection> selection;
  try {
    selection.emplace(
        options.port, clock,
        PicModelForChipName(options.job.chip->commandName).value_or(PicModel::Pic16F84A),
        [&saveFailed](const std::string& message) {
          std::fprintf(stderr, "%s\n", message.c_str());
          saveFailed = true;
        });
  } catch (const FailureMessage& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return kExitFailed;
  }
  PortSelection& port = *selection;
  std::ofstream trace;
  if (!options.traceFile.empty()) {
    trace.open(options.traceFile);
    if (!trace) {
      std::fprintf(stderr, "vestra-cli: cannot write the trace file %s\n",
                   options.traceFile.c_str());
      return kExitUsage;
    }
    port.Simulator()->SetTrace(&trace);
  }

  CliControls controls(options.fields, options.job);
  TerminalOperator person(stop, stderr, options.quiet, isatty(STDERR_FILENO) != 0);
  ProgrammerState state;
  std::int32_t cancelFlag = 0;
  ProgrammingJob job(controls, person, port.Connector(), clock, state, cancelFlag);
  const JobOutcome outcome = job.Run();

  switch (outcome) {
    case JobOutcome::Completed:
      // The chip is right, but the next run would not find it so.
      return saveFailed ? kExitFailed : kExitDone;
    case JobOutcome::Cancelled:
      std::fputs("Cancelled.\n", stderr);
      return kExitCancelled;
    case JobOutcome::Failed:
      break;
  }
  return kExitFailed;
}
