#pragma once

#include <optional>
#include <string>
#include <vector>

#include "job/dialog_fields.h"
#include "job/job_options.h"

namespace vestra {

// What vestra-cli does: one of the dialog's three jobs (its `mode` in the
// fields), reading the chip into a file, a look at the chip, the contents of a
// file or of the chip listed, or switching the adapter's lines off; or a list
// of the adapters and the FTDI devices.
enum class CliOperation { Job, Read, Info, Show, Off, Adapters };

// What the command line asked for.
struct CliOptions {
  DialogFields fields;  // settings as the dialog would hold them, mode included
  JobOptions job;       // the chip and the extensions
  CliOperation operation = CliOperation::Job;
  std::string port;
  std::string adapter;  // empty: the default for the port
  std::string traceFile;
  bool quiet = false;
  // verify: list every difference instead of the first.
  bool listAll = false;
  bool help = false;
  bool version = false;
};

// The outcome of parsing: options, or a usage error to print.
struct CliParse {
  std::optional<CliOptions> options;
  std::string error;
};

CliParse ParseCliOptions(const std::vector<std::string>& arguments);

// The --chip names of every row, for a message: "16f84, 16f83, ...".
std::string ChipCommandNames();
// --config's WORD or WORD,WORD2 (hexadecimal, 0x optional) into the job's
// raw configuration words; false when either is not a 14-bit word.
bool ParseConfigWords(const std::string& text, JobOptions& job);

// The text of --help. The bash completion and the manual-page test read its
// layout: an option line begins with spaces and a dash, its term ends at two
// spaces and lists a choice of values as a|b|c; an operation line begins with
// exactly two spaces and the operation's name.
std::string CliUsage();

}  // namespace vestra
