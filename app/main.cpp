// vestra: the PIC16F84 programmer's dialog application.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/programmer_app.h"
#include "job/stop_signals.h"

int main(int argc, char** argv) {
  // Before anything else, and before Qt starts any thread: a stop signal must
  // never end the process in the middle of a line sequence.
  vestra::StopSignals stop;

  // --help and --version answer without needing a display.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const vestra::StartupArguments startup = vestra::ParseStartupArguments(arguments);
  if (startup.help || startup.version) {
    std::fputs((startup.help ? vestra::StartupUsage() : vestra::StartupVersion()).c_str(), stdout);
    return 0;
  }

  QApplication application(argc, argv);
  vestra::ProgrammerApp app(stop);
  // Qt has taken its own options (-platform and the like) out of argv.
  return app.Run(std::vector<std::string>(argv + 1, argv + argc));
}
