// vestra-cli: the programming job from the command line.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "adapter/adapter_choice.h"
#include "adapter/adapters_file.h"
#include "adapter/libftdi_device.h"
#include "base/failure_message.h"
#include "cli/adapter_list.h"
#include "cli/chip_info.h"
#include "cli/cli_controls.h"
#include "cli/cli_options.h"
#include "cli/memory_listing.h"
#include "cli/terminal_operator.h"
#include "device/clock.h"
#include "device/port_lines.h"
#include "device/process_end_guard.h"
#include "job/config_word.h"
#include "job/file_image.h"
#include "job/image_differences.h"
#include "job/input_file.h"
#include "job/job_summary.h"
#include "job/programming_job.h"
#include "job/stop_signals.h"
#include "sim/port_selection.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// As a shell reports a command that a signal ended: 128 + its number.
constexpr int kExitBySignal = 128;

// A failure before any job: its text, then where and what.
void PrintFailure(const vestra::FailureMessage& failure) {
  std::fprintf(stderr, "%s\n", failure.what());
  if (!failure.Detail().empty()) {
    std::fprintf(stderr, "%s\n", failure.Detail().c_str());
  }
}

// Claims the port, takes the lines to idle in the safe order (programming
// voltage before supply) and releases the port.
int SwitchLinesOff(vestra::PortSelection& port, vestra::Clock& clock, bool quiet) {
  using namespace vestra;
  try {
    LineShadow shadow;
    const auto lines = port.Connector().ConnectLink(clock, shadow);
    lines->LeaveProgrammingMode();
  } catch (const FailureMessage& failure) {
    PrintFailure(failure);
    return kExitFailed;
  }
  if (!quiet) {
    std::fputs("The adapter's lines are off.\n", stderr);
  }
  return kExitDone;
}

// Lists the contents of a hex file; no port is touched.
int ShowFile(const vestra::CliOptions& options) {
  using namespace vestra;
  try {
    const ChipImage image = ReadFileImage(options.fields.fileName,
                                          InputFormatFromFields(options.fields), *options.job.chip);
    std::fputs(MemoryListing(image, *options.job.chip, "file " + options.fields.fileName).c_str(),
               stdout);
  } catch (const FailureMessage& failure) {
    PrintFailure(failure);
    return kExitFailed;
  }
  return kExitDone;
}

// After a failed VERIFY: reads the whole chip and prints every difference
// from what the job compared it with.
void ListDifferences(const vestra::CliOptions& options, vestra::ProgrammingJob& job) {
  using namespace vestra;
  const ChipDescription& chip = job.Chip();
  ChipImage file;
  try {
    file = ReadFileImage(options.fields.fileName, InputFormatFromFields(options.fields), chip,
                         options.job.wholeFile);
  } catch (const FailureMessage& failure) {
    // The job read the file a moment ago; it may have changed since.
    PrintFailure(failure);
    return;
  }
  if (file.config && options.job.config) {
    file.config = options.job.config;
  } else if (file.config && options.job.settingsOverFileConfig) {
    file.config = ConfigWordFromFields(options.fields, chip.config);
  }
  if (job.RunRead("") == JobOutcome::Completed) {
    std::fputs(DifferenceListing(CompareImages(file, job.LastRead(), chip)).c_str(), stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vestra;
  // First of all: from here on no signal can end or stop the process in the
  // middle of a line sequence, and no other way out leaves a claimed port on.
  StopSignals stop;
  ProcessEndGuard guard;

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

  if (options.operation == CliOperation::Show && !options.fields.fileName.empty()) {
    return ShowFile(options);
  }

  const std::string adaptersFile = UserAdaptersPath();
  std::vector<AdapterDescription> adapters;
  try {
    adapters = LoadAdapters(adaptersFile);
  } catch (const FailureMessage& failure) {
    PrintFailure(failure);
    return kExitFailed;
  }
  if (options.operation == CliOperation::Adapters) {
    const auto bus = MakeLibFtdiDevice();
    std::fputs(AdapterListText(adapters, adaptersFile, *bus).c_str(), stdout);
    return kExitDone;
  }

  MonotonicClock clock;
  bool saveFailed = false;
  std::optional<PortSelection> selection;
  try {
    const AdapterDescription& adapter = ChooseAdapter(options.port, options.adapter, adapters);
    selection.emplace(
        options.port, clock,
        PicModelForChipName(options.job.chip->commandName).value_or(PicModel::Pic16F84A),
        [&saveFailed](const std::string& message) {
          std::fprintf(stderr, "%s\n", message.c_str());
          saveFailed = true;
        },
        guard, adapter.pins);
  } catch (const FailureMessage& failure) {
    PrintFailure(failure);
    return kExitFailed;
  }
  PortSelection& port = *selection;
  if (!options.traceFile.empty()) {
    // Left open until the process ends: the simulated adapter writes to it
    // up to the last moment, an ending by signal included.
    const int trace =
        ::open(options.traceFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (trace < 0) {
      std::fprintf(stderr, "vestra-cli: cannot write the trace file %s: %s\n",
                   options.traceFile.c_str(), std::strerror(errno));
      return kExitFailed;
    }
    port.Simulator()->SetTraceFile(trace);
  }
  if (options.operation == CliOperation::Off) {
    return SwitchLinesOff(port, clock, options.quiet);
  }

  CliControls controls(options.fields, options.job);
  TerminalOperator person(stop, stderr, options.quiet, isatty(STDERR_FILENO) != 0);
  ProgrammerState state;
  std::int32_t cancelFlag = 0;
  ProgrammingJob job(controls, person, port.Connector(), clock, state, cancelFlag);
  JobOutcome outcome = JobOutcome::Completed;
  std::vector<std::string> notes;
  switch (options.operation) {
    case CliOperation::Read:
      outcome = job.RunRead(options.fields.fileName);
      break;
    case CliOperation::Info:
      outcome = job.RunRead("");
      if (outcome == JobOutcome::Completed) {
        std::fputs(ChipInfoText(job.LastRead(), job.Chip()).c_str(), stdout);
      }
      break;
    case CliOperation::Show:
      outcome = job.RunRead("");
      if (outcome == JobOutcome::Completed) {
        std::fputs(MemoryListing(job.LastRead(), job.Chip(), "chip").c_str(), stdout);
      }
      break;
    default:
      outcome = options.fields.mode == kErase && options.fields.fileName.empty() ? job.RunErase()
                                                                                 : job.Run();
      if (outcome == JobOutcome::Failed && options.listAll &&
          IsDifferenceFailure(person.LastFailure())) {
        // The job's own notes first: the read that follows starts a new summary.
        notes = job.Summary().notes;
        ListDifferences(options, job);
      }
      break;
  }
  // What the person should know although nothing failed, even when quiet.
  for (const std::string& note : job.Summary().notes) {
    notes.push_back(note);
  }
  for (const std::string& note : notes) {
    std::fprintf(stderr, "note: %s\n", note.c_str());
  }

  if (outcome == JobOutcome::Cancelled) {
    std::fputs("Cancelled.\n", stderr);
  }
  // A pause that came after the last cancel check is kept too, now that the
  // job is over and the lines are idle.
  const int late = stop.Take();
  const int pause = StopSignals::IsPause(person.StopSignal()) ? person.StopSignal()
                    : StopSignals::IsPause(late)              ? late
                                                              : 0;
  if (pause != 0) {
    std::fflush(stderr);
    stop.PauseProcess(pause);
  }

  switch (outcome) {
    case JobOutcome::Completed:
      // info's and show's report is their output already.
      if (!options.quiet && options.operation != CliOperation::Info &&
          options.operation != CliOperation::Show) {
        std::fprintf(stderr, "%s\n", SummaryLine(job.Summary()).c_str());
      }
      // The chip is right, but the next run would not find it so.
      return saveFailed ? kExitFailed : kExitDone;
    case JobOutcome::Cancelled:
      return kExitBySignal + person.StopSignal();
    case JobOutcome::Failed:
      break;
  }
  return kExitFailed;
}
