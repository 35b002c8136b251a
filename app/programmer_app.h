#pragma once

#include <string>
#include <vector>

#include "device/process_end_guard.h"
#include "job/stop_signals.h"

namespace vestra {

// The application: its start-up is its whole life. It names itself after its
// executable, reads the command line and the stored settings, runs the main
// dialog, and stores the settings again when the person leaves it.
class ProgrammerApp {
 public:
  // `stop` must have been made before the QApplication, so that no thread of
  // the process can take the stop signals. `guard` sets the port idle on the
  // ways out that no job sees.
  ProgrammerApp(StopSignals& stop, ProcessEndGuard& guard) : stop_(stop), guard_(guard) {}

  // The arguments after the program's name. Returns the process's exit status:
  // 1 when the simulated chip file the port names cannot be used.
  int Run(const std::vector<std::string>& arguments);

 private:
  StopSignals& stop_;
  ProcessEndGuard& guard_;
};

}  // namespace vestra
