#include "cli/cli_options.h"

#include <array>
#include <string_view>
#include <utility>

#include "device/ppdev_port.h"
#include "sim/port_selection.h"

namespace vestra {

namespace {

constexpr std::array<std::string_view, 4> kOscillators = {"lp", "xt", "hs", "rc"};
constexpr std::array<std::string_view, 2> kFormats = {"inh8m", "inh16m"};
constexpr std::array<std::string_view, 3> kOperations = {"program", "verify", "erase"};
constexpr const char* kOperationNames = "program, verify, erase, read, info, show, off or adapters";

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, const std::string& name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

namespace {
constexpr std::size_t kHelpIndent = 25;
constexpr std::size_t kHelpWidth = 80;
}  // namespace

// "--chip CHIP" with the chips of the table named below it, wrapped to the
// width of the rest; the bash completion reads the names from these lines.
std::string ChipOptionHelp() {
  const std::string indent(kHelpIndent, ' ');
  std::string text = "  --chip CHIP            the chip in the socket; CHIP is one of:\n";
  std::string line = indent + "auto";
  for (const ChipDescription& chip : ChipTable()) {
    const std::string name = chip.commandName;
    if (line.size() + 1 + name.size() > kHelpWidth) {
      text += line + "\n";
      line = indent + name;
    } else {
      line += " " + name;
    }
  }
  return text + line + "\n";
}

std::string CliUsage() {
  return "Usage: vestra-cli [OPTIONS] program|verify|read FILE\n"
         "       vestra-cli [OPTIONS] erase [FILE]\n"
         "       vestra-cli [OPTIONS] info\n"
         "       vestra-cli [OPTIONS] show [FILE]\n"
         "       vestra-cli [--port PORT] [--adapter NAME] off\n"
         "       vestra-cli adapters\n"
         "\n"
         "Programs, verifies, erases or reads a PIC16F84 through the programming adapter\n"
         "on a parallel port or a USB FT232R. FILE is an Intel-hex file, opened exactly\n"
         "as named. The whole file is used: program words, and the ID locations, the\n"
         "configuration word and data EEPROM where the file sets them (INH8M byte\n"
         "0x4000/0x400E/0x4200+2n, INH16M word 0x2000/0x2007/0x2100+n), with INHX32's\n"
         "address records understood. A configuration word from the file is the one\n"
         "programmed, unless --osc, --wdt, --pwrt or --cp are given (a note says so).\n"
         "\n"
         "  program   erase program memory once, write the words FILE uses with\n"
         "            read-back, verify every word, then the ID locations, data EEPROM\n"
         "            and the configuration word FILE sets (a code-protected chip is\n"
         "            erased whole, its data EEPROM too)\n"
         "  verify    compare the chip with everything FILE sets; with --all, list every\n"
         "            difference on standard output\n"
         "  erase     erase the chip, then check that every word is blank; a FILE given\n"
         "            is read first and must be sound, as the dialog's ERASE reads its\n"
         "            file\n"
         "  read      write everything the chip holds to FILE (replaced only when the\n"
         "            read succeeded), in the layout of --format\n"
         "  info      show the chip's device ID, its configuration word decoded, whether\n"
         "            it is protected, how many program words are used and which data\n"
         "            EEPROM bytes are set\n"
         "  show      list what FILE sets, or without FILE what the chip holds: the\n"
         "            program words in use with their instructions, the ID locations,\n"
         "            the configuration word bit by bit and data EEPROM with its\n"
         "            characters\n"
         "  off       switch the adapter's lines off (programming voltage and supply off),\n"
         "            for after a crash or a kill left them on\n"
         "  adapters  list the adapters (built-in and those of adapters.ini beside the\n"
         "            settings) and the FTDI devices connected\n"
         "\n"
         "Options:\n" +
         ChipOptionHelp() +
         "                         (default auto: read its device ID; a chip without\n"
         "                         one is taken as a 16f84). A chip named is refused\n"
         "                         when its device ID says otherwise.\n"
         "                         16f84 also stands for the 16F84A (16f84a is accepted).\n"
         "                         Names are taken in any letter case (16F84A).\n"
         "                         16f83: 512 program words. 16c84: the older part, whose\n"
         "                         configuration word has the power-up timer bit set\n"
         "                         when on and code protection in bit 4 alone\n"
         "  --osc lp|xt|hs|rc      oscillator (default xt)\n"
         "  --wdt                  enable the watchdog timer\n"
         "  --pwrt                 enable the power-up timer\n"
         "  --cp                   enable code protection\n"
         "  --config WORDS         the configuration word to program (WORD, or WORD,WORD2\n"
         "                         for the 16F87/88: both), in hexadecimal,\n"
         "                         over the file's and the settings'\n"
         "  --osccal WORD          the OSCCAL word (a RETLW, 0x34NN: the value on the\n"
         "                         chip's label or measured) to write at 0x3FF of a\n"
         "                         12F629/675 or 16F630/676 after the erase, for a chip\n"
         "                         whose own calibration is lost\n"
         "  --osccal-lost          erase a 12F629/675 or 16F630/676 whose OSCCAL word is\n"
         "                         already lost, and go on without one\n"
         "  --osccal-from-file     write the file's word at 0x3FF instead of the chip's\n"
         "                         own OSCCAL word (kept by default)\n"
         "  --format inh8m|inh16m  layout of FILE (default inh8m)\n"
         "  --code-only            read FILE as program words only, refusing records for\n"
         "                         IDs, configuration word or EEPROM (the dialog's default)\n"
         "  --all-words            program every word with its own erase, blank ones\n"
         "                         included (the dialog's default). With --code-only\n"
         "                         it is the dialog's job, port access for port\n"
         "                         access, with the chip --chip names chosen in its\n"
         "                         menu: --all-words --code-only --chip 16c84 is the\n"
         "                         dialog's job with PIC16C84 chosen\n"
         "  --port PORT            ppdev device (default /dev/parport0); sim for a\n"
         "                         simulated adapter with a chip new from the factory\n"
         "                         (blank, or with its calibration); sim:CHIPFILE for\n"
         "                         one whose chip is kept in the text file CHIPFILE\n"
         "                         between runs (a new chip of --chip while it does\n"
         "                         not exist; the model it names otherwise); ftdi for\n"
         "                         the only FTDI chip (FT232R) connected, in bit-bang\n"
         "                         mode; ftdi:SERIAL for the one with that serial number\n"
         "  --adapter NAME         how the board is wired: parallel (the default on a\n"
         "                         parallel port), ft232r (the default on an FTDI chip:\n"
         "                         the classic board on DBUS0-3 and DBUS6), ft232r-direct\n"
         "                         (a board without inverting drivers), or one described\n"
         "                         in ~/.config/Lod/adapters.ini\n"
         "  --trace FILE           with a simulated port: write every port access to FILE;\n"
         "                         a word that reads back wrong is marked there, and\n"
         "                         a last line says when the process ended in a job\n"
         "  --all                  verify: go on after the first difference and list\n"
         "                         every one by memory (address, file, chip); the exit\n"
         "                         status stays 1\n"
         "  --quiet                no progress display and no summary line\n"
         "  -h, --help             show this text\n"
         "  --version              show the version\n"
         "\n"
         "Options take their value as --osc hs or --osc=hs.\n"
         "\n"
         "Signals: Ctrl-C, Ctrl-\\, SIGTERM and SIGHUP cancel at the next word and leave\n"
         "the chip out of programming mode. Ctrl-Z (and SIGTTIN, SIGTTOU) cancels the\n"
         "same way, then stops the process with the lines idle; when continued (fg),\n"
         "vestra-cli ends. A closed standard error (a pipe whose reader went away) only\n"
         "ends the progress display, never the job. Any other signal whose default\n"
         "ends a process (SIGUSR1, SIGALRM, SIGXCPU, a crash), an abort or an exit()\n"
         "during a job switches the programming voltage and the supply off at once,\n"
         "then ends vestra-cli as it would have ended. Ignored signals stay ignored.\n"
         "\n"
         "Progress and, when the job is done, a summary line (words written and\n"
         "verified, the configuration word, the time taken) go to standard error.\n"
         "A failure is printed there too: its message on the first line, then where\n"
         "and what (the address with the word expected and the word read, the line\n"
         "of the file, the adapter reading that failed).\n"
         "\n"
         "Exit status: 0 done, 1 failed (the reason is printed), 2 usage error,\n"
         "128+N cancelled by signal N (130 for Ctrl-C, 131 Ctrl-\\, 143 SIGTERM,\n"
         "148 Ctrl-Z).\n";
}

std::string ChipCommandNames() {
  std::string names;
  for (const ChipDescription& chip : ChipTable()) {
    names += (names.empty() ? "" : ", ") + std::string(chip.commandName);
  }
  return names;
}

namespace {
// A 14-bit word in hexadecimal, 0x optional.
std::optional<std::uint32_t> ParseHexWord(const std::string& word) {
  std::size_t used = 0;
  const std::string digits =
      word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0 ? word.substr(2) : word;
  if (digits.empty() || digits.size() > 4 ||
      digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long value = std::stoul(digits, &used, 16);
  if (value > kBlankWord) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}
}  // namespace

bool ParseConfigWords(const std::string& text, JobOptions& job) {
  const std::size_t comma = text.find(',');
  job.config = ParseHexWord(text.substr(0, comma));
  if (comma != std::string::npos) {
    job.config2 = ParseHexWord(text.substr(comma + 1));
    if (!job.config2) {
      return false;
    }
  }
  return job.config.has_value();
}

CliParse ParseCliOptions(const std::vector<std::string>& arguments) {
  CliOptions options;
  options.fields.oscillator = 1;
  options.fields.formatChoice = 0;
  options.port = kDefaultPortDevice;
  // The modern defaults; --code-only and --all-words give the dialog's job.
  options.job.wholeFile = true;
  options.job.onlyUsedWords = true;
  options.job.chipChoice = ChipChoice::Detected;
  std::vector<std::string> operands;

  auto fail = [](std::string message) { return CliParse{std::nullopt, std::move(message)}; };

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      operands.insert(operands.end(), arguments.begin() + static_cast<long>(i) + 1,
                      arguments.end());
      break;
    }
    if (argument == "-h") {
      options.help = true;
      continue;
    }
    if (argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
      continue;
    }
    if (argument[1] != '-') {
      return fail("unknown option " + argument);
    }
    std::string name = argument.substr(2);
    std::optional<std::string> value;
    if (const auto equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const bool takesValue = name == "osc" || name == "format" || name == "port" ||
                            name == "trace" || name == "chip" || name == "adapter" ||
                            name == "config" || name == "osccal";
    if (takesValue && !value) {
      if (i + 1 >= arguments.size()) {
        // --chip names the model; "show --chip" is a natural guess at showing the chip.
        return fail("option --" + name + " needs a value" +
                    (name == "chip" ? " (show without FILE shows the chip in the socket)" : ""));
      }
      value = arguments[++i];
    } else if (!takesValue && value) {
      return fail("option --" + name + " takes no value");
    }

    // A configuration setting given on the command line wins over the file's.
    if (name == "osc" || name == "wdt" || name == "pwrt" || name == "cp") {
      options.job.settingsOverFileConfig = true;
    }
    if (name == "osc") {
      options.fields.oscillator = IndexOf(kOscillators, *value);
      if (options.fields.oscillator < 0) {
        return fail("unknown oscillator '" + *value + "' (use lp, xt, hs or rc)");
      }
    } else if (name == "format") {
      options.fields.formatChoice = IndexOf(kFormats, *value);
      if (options.fields.formatChoice < 0) {
        return fail("unknown format '" + *value + "' (use inh8m or inh16m)");
      }
    } else if (name == "chip" && *value == "auto") {
      options.job.chip = &DefaultChip();
      options.job.chipChoice = ChipChoice::Detected;
    } else if (name == "chip") {
      options.job.chip = FindChip(*value);
      options.job.chipChoice = ChipChoice::Checked;
      if (options.job.chip == nullptr) {
        return fail("unknown chip '" + *value + "' (use auto, " + ChipCommandNames() + ")");
      }
    } else if (name == "config") {
      if (!ParseConfigWords(*value, options.job)) {
        return fail("bad configuration word '" + *value +
                    "' (use a hexadecimal word, or two separated by a comma: 3F69,3FFF)");
      }
    } else if (name == "osccal") {
      const std::optional<std::uint32_t> word = ParseHexWord(*value);
      if (!word || !IsOsccalWord(*word)) {
        return fail("bad OSCCAL word '" + *value +
                    "' (use the RETLW the chip's label gives, 0x34NN: 3400 to 37FF)");
      }
      options.job.calibration.osccal = word;
    } else if (name == "osccal-lost") {
      options.job.calibration.lostAccepted = true;
    } else if (name == "osccal-from-file") {
      options.job.calibration.fileWins = true;
    } else if (name == "port") {
      options.port = *value;
    } else if (name == "adapter") {
      options.adapter = *value;
    } else if (name == "trace") {
      options.traceFile = *value;
    } else if (name == "wdt") {
      options.fields.watchdogTimer = 1;
    } else if (name == "pwrt") {
      options.fields.powerUpTimer = 1;
    } else if (name == "cp") {
      options.fields.codeProtection = 1;
    } else if (name == "code-only") {
      options.job.wholeFile = false;
    } else if (name == "all-words") {
      options.job.onlyUsedWords = false;
    } else if (name == "all") {
      options.listAll = true;
    } else if (name == "quiet") {
      options.quiet = true;
    } else if (name == "help") {
      options.help = true;
    } else if (name == "version") {
      options.version = true;
    } else {
      return fail("unknown option --" + name);
    }
  }

  if (options.help || options.version) {
    return {options, ""};
  }
  if (operands.empty()) {
    return fail("expected an operation");
  }
  const std::string& operation = operands[0];
  const bool withoutFile = operation == "off" || operation == "info" || operation == "adapters";
  // Erasing needs no file (one given is read first, as the dialog's ERASE
  // does); showing lists the chip when it is given none.
  const bool fileOptional = operation == "erase" || operation == "show";
  if (withoutFile && operands.size() != 1) {
    return fail(operation + " takes no file");
  }
  if (!withoutFile && !fileOptional && operands.size() != 2) {
    return fail("expected an operation and a file");
  }
  if (fileOptional && operands.size() > 2) {
    return fail(operation + " takes at most one file");
  }
  if (!options.traceFile.empty() && !IsSimulatedPort(options.port)) {
    return fail("--trace works with --port sim or sim:CHIPFILE only");
  }
  if (options.listAll && operation != "verify") {
    return fail("--all works with verify only");
  }
  if (operation == "show") {
    options.operation = CliOperation::Show;
    options.fields.fileName = operands.size() == 2 ? operands[1] : "";
  } else if (operation == "off") {
    options.operation = CliOperation::Off;
  } else if (operation == "adapters") {
    options.operation = CliOperation::Adapters;
  } else if (operation == "info") {
    options.operation = CliOperation::Info;
  } else if (operation == "read") {
    options.operation = CliOperation::Read;
    options.fields.fileName = operands[1];
  } else {
    options.fields.mode = IndexOf(kOperations, operation);
    if (options.fields.mode < 0) {
      return fail("unknown operation '" + operation + "' (use " + kOperationNames + ")");
    }
    options.fields.fileName = operands.size() > 1 ? operands[1] : "";
  }
  return {options, ""};
}

}  // namespace vestra
