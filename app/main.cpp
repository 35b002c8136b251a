// vestra: the PIC16F84 programmer's dialog application.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/programmer_app.h"
#include "device/process_end_guard.h"
#include "job/stop_signals.h"

int main(int argc, char** argv) {
  // Before anything else, and before Qt starts any thread: a stop signal must
  // never end the process in the middle of a line sequence, and no other way
  // out (Qt's exit() when the display goes, qFatal, a crash) may leave a
  // claimed port on.
  vestra::StopSignals stop;
  vestra::ProcessEndGuard guard;

  // --help and --version answer without needing a display.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const vestra::StartupArguments startup = vestra::ParseStartupArguments(arguments);
  if (startup.help || startup.version) {
    std::fputs((startup.help ? vestra::StartupUsage() : vestra::StartupVersion()).c_str(), stdout);
    return 0;
  }

  // Qt sees the program's name alone: its own options (-reverse, -stylesheet
  // and the like) would change the dialog or swallow the file argument. The
  // display and the platform come from the environment as usual.
  char fallbackName[] = "vestra";
  char* qtArguments[] = {argc > 0 ? argv[0] : fallbackName, nullptr};
  int qtArgumentCount = 1;
  QApplication application(qtArgumentCount, qtArguments);
  vestra::ProgrammerApp app(stop, guard);
  return app.Run(arguments);
}
