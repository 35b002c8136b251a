#include "app/command_line.h"

#include <string_view>

#include "device/ppdev_port.h"

namespace vestra {

namespace {

constexpr std::string_view kPortSwitch = "--port";
constexpr std::string_view kPortPrefix = "--port=";

}  // namespace

StartupArguments ParseStartupArguments(const std::vector<std::string>& arguments) {
  StartupArguments result;
  result.port = kDefaultPortDevice;
  bool switchesEnded = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty()) {
      continue;
    }
    if (switchesEnded || argument[0] != '-') {
      if (!result.fileName) {
        result.fileName = argument;
      }
      continue;
    }
    if (argument == "--") {
      switchesEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      result.help = true;
    } else if (argument == "--version") {
      result.version = true;
    } else if (argument.starts_with(kPortPrefix)) {
      if (argument.size() > kPortPrefix.size()) {
        result.port = argument.substr(kPortPrefix.size());
        result.portGiven = true;
      }
    } else if (argument == kPortSwitch) {
      if (i + 1 < arguments.size()) {
        if (!arguments[i + 1].empty()) {
          result.port = arguments[i + 1];
          result.portGiven = true;
        }
        ++i;
      }
    }
  }
  return result;
}

std::string StartupUsage() {
  return "Usage: vestra [--port=PORT] [FILE]\n"
         "\n"
         "Programs, verifies or erases a PIC16F84 through the programming adapter on a\n"
         "parallel port or a USB FT232R, in a dialog window.\n"
         "\n"
         "  FILE         Intel-hex file to show in the dialog; without it, the file of\n"
         "               the last run\n"
         "  --port=PORT  ppdev device of the adapter (default: the port the context\n"
         "               menu's Adapter entry chose last, else /dev/parport0), sim for\n"
         "               a simulated adapter with an emulated chip, sim:CHIPFILE for\n"
         "               one whose chip is kept in the text file CHIPFILE between runs,\n"
         "               ftdi for the only FTDI chip connected, or ftdi:SERIAL\n"
         "  -h, --help   show this text\n"
         "  --version    show the version\n"
         "\n"
         "Unknown options are ignored, Qt's own (-reverse, -stylesheet and the like)\n"
         "too: the display comes from the environment. A FILE that begins with '-'\n"
         "follows '--'.\n"
         "\n"
         "Signals: SIGINT, SIGQUIT, SIGTERM and SIGHUP cancel a running job at the next\n"
         "word, leave the chip out of programming mode, save the settings and end\n"
         "vestra with exit status 128+N (N the signal's number). SIGTSTP (Ctrl-Z),\n"
         "SIGTTIN and SIGTTOU cancel a running job the same way, then stop the process\n"
         "with the lines idle; continued, the dialog is there for the next job. Any\n"
         "other ending during a job (another signal whose default ends a process, a\n"
         "crash, the display going away) switches the programming voltage and the\n"
         "supply off at once, then ends vestra as it would have ended. Ignored signals\n"
         "stay ignored.\n";
}

std::string StartupVersion() {
  return "vestra 1.02\n";
}

}  // namespace vestra
