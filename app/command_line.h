#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vestra {

// What the command line of the application asks for.
struct StartupArguments {
  std::optional<std::string> fileName;  // replaces the stored file name for this run
  std::string port;                     // ppdev device, "sim" or "ftdi"
  bool portGiven = false;               // named here, over the port stored last time
  bool help = false;                    // print StartupUsage() and end
  bool version = false;                 // print StartupVersion() and end
};

// Reads the arguments that follow the program's name, in order. An argument
// that begins with "-" is a switch; one that begins with "/" is an absolute
// path, not a switch. Empty arguments do not count. The first other argument
// is the file name, and later ones are ignored; so are unknown switches and a
// lone "-", which names nothing here. After "--" every argument is taken as a
// file name, for names that begin with "-".
//
// Known switches: --port=PORT or --port PORT (default /dev/parport0, or the
// port stored last; a missing or empty PORT leaves the default), --help (or -h) and --version.
StartupArguments ParseStartupArguments(const std::vector<std::string>& arguments);

// The texts that --help and --version print on standard output.
std::string StartupUsage();
std::string StartupVersion();

}  // namespace vestra
