#include "adapter/adapters_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/failure_message.h"

namespace vestra {

namespace {

// The maker's folder that the settings store uses for vestra.ini.
constexpr const char* kSettingsFolder = "Lod";
constexpr int kHighestBit = 7;
// The parallel port's status register reads the printer's lines on bits 3-7
// only; bits 0-2 read nothing a board drives.
constexpr int kLowestStatusInput = 3;
constexpr const char* kKeys = "interface, data-out, clock, supply, vpp, data-in";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

std::optional<PinLine> ParsePin(std::string_view value) {
  PinLine pin;
  if (!value.empty() && value.front() == '~') {
    pin.inverted = true;
    value = Trim(value.substr(1));
  }
  if (value.size() != 1 || value[0] < '0' || value[0] > '0' + kHighestBit) {
    return std::nullopt;
  }
  pin.bit = value[0] - '0';
  return pin;
}

// One section as it is read: which settings it has had so far.
struct Section {
  AdapterDescription adapter;
  int line = 0;
  bool hasKind = false;
  PinLine* pins[5] = {};
  bool seen[5] = {};
};

constexpr const char* kPinKeys[5] = {"data-out", "clock", "supply", "vpp", "data-in"};

class Parser {
 public:
  explicit Parser(const std::string& fileName) : fileName_(fileName) {}

  std::vector<AdapterDescription> Parse(std::string_view text) {
    int number = 0;
    while (!text.empty()) {
      const auto end = text.find('\n');
      const std::string_view line = Trim(text.substr(0, end));
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      ++number;
      if (line.empty() || line.front() == '#' || line.front() == ';') {
        continue;
      }
      if (line.front() == '[') {
        Finish();
        Open(line, number);
      } else {
        Setting(line, number);
      }
    }
    Finish();
    return adapters_;
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw FailureMessage(kAdaptersFileDamaged,
                         fileName_ + " line " + std::to_string(line) + ": " + what +
                             "\nMend the line or remove the adapter; the built-in adapters need "
                             "no file.");
  }

  void Open(std::string_view line, int number) {
    if (line.back() != ']') {
      Fail(number, "a section header ends with ]");
    }
    const std::string_view name = Trim(line.substr(1, line.size() - 2));
    if (name.empty()) {
      Fail(number, "the adapter has no name");
    }
    for (const char c : name) {
      if (!IsNameCharacter(c)) {
        Fail(number, "an adapter's name is letters, digits, '-', '_' and '.'");
      }
    }
    if (FindAdapter(BuiltInAdapters(), name) != nullptr) {
      Fail(number, "'" + std::string(name) + "' is a built-in adapter; give yours another name");
    }
    if (FindAdapter(adapters_, name) != nullptr) {
      Fail(number, "'" + std::string(name) + "' is described twice");
    }
    section_.emplace();
    section_->adapter.name = std::string(name);
    section_->adapter.origin = fileName_ + " line " + std::to_string(number);
    section_->line = number;
    PinMap& pins = section_->adapter.pins;
    PinLine* order[5] = {&pins.dataOut, &pins.clock, &pins.supply, &pins.vpp, &pins.dataIn};
    std::copy(std::begin(order), std::end(order), section_->pins);
  }

  void Setting(std::string_view line, int number) {
    if (!section_) {
      Fail(number, "a setting before the first [adapter] header");
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      Fail(number, "a setting is written key = value");
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "interface") {
      if (section_->hasKind) {
        Fail(number, "the interface is given twice");
      }
      if (value == "ftdi") {
        section_->adapter.kind = InterfaceKind::FtdiBitBang;
      } else if (value == "parallel") {
        section_->adapter.kind = InterfaceKind::ParallelPort;
      } else {
        Fail(number, "the interface is ftdi or parallel, not '" + std::string(value) + "'");
      }
      section_->hasKind = true;
      return;
    }
    for (int i = 0; i < 5; ++i) {
      if (key == kPinKeys[i]) {
        // A second line for the same pin is most likely a typo for another
        // one; taking either could put the programming voltage on a wrong pin.
        if (section_->seen[i]) {
          Fail(number, std::string("the ") + kPinKeys[i] + " pin is given twice");
        }
        const std::optional<PinLine> pin = ParsePin(value);
        if (!pin) {
          Fail(number,
               "a pin is a bit from 0 to 7, with ~ in front when the board inverts it, "
               "not '" +
                   std::string(value) + "'");
        }
        *section_->pins[i] = *pin;
        section_->seen[i] = true;
        return;
      }
    }
    Fail(number, "'" + std::string(key) + "' is not a setting of an adapter (" + kKeys + ")");
  }

  void Finish() {
    if (!section_) {
      return;
    }
    const int number = section_->line;
    if (!section_->hasKind) {
      Fail(number, "the adapter does not say its interface (interface = ftdi or parallel)");
    }
    for (int i = 0; i < 5; ++i) {
      if (!section_->seen[i]) {
        Fail(number, std::string("the adapter does not say its ") + kPinKeys[i] + " pin");
      }
    }
    const PinMap& pins = section_->adapter.pins;
    if (section_->adapter.kind == InterfaceKind::ParallelPort &&
        pins.dataIn.bit < kLowestStatusInput) {
      Fail(number, "on a parallel port data-in is a status bit from 3 to 7, not " +
                       std::to_string(pins.dataIn.bit));
    }
    const int outputs[4] = {pins.dataOut.bit, pins.clock.bit, pins.supply.bit, pins.vpp.bit};
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        if (outputs[i] == outputs[j]) {
          Fail(number, std::string(kPinKeys[i]) + " and " + kPinKeys[j] + " share bit " +
                           std::to_string(outputs[i]));
        }
      }
      // On an FTDI chip the input is a bit of the same byte: an output there
      // would read back itself instead of the chip.
      if (section_->adapter.kind == InterfaceKind::FtdiBitBang && outputs[i] == pins.dataIn.bit) {
        Fail(number, std::string("data-in shares bit ") + std::to_string(outputs[i]) + " with " +
                         kPinKeys[i]);
      }
    }
    adapters_.push_back(std::move(section_->adapter));
    section_.reset();
  }

  const std::string& fileName_;
  std::vector<AdapterDescription> adapters_;
  std::optional<Section> section_;
};

}  // namespace

std::vector<AdapterDescription> ParseAdapters(std::string_view text, const std::string& fileName) {
  return Parser(fileName).Parse(text);
}

std::vector<AdapterDescription> LoadAdapters(const std::string& path) {
  std::vector<AdapterDescription> adapters = BuiltInAdapters();
  std::ifstream file(path);
  if (!file) {
    if (errno == ENOENT) {
      return adapters;
    }
    throw FailureMessage(kAdaptersFileDamaged, path + ": " + std::strerror(errno));
  }
  std::ostringstream text;
  text << file.rdbuf();
  for (AdapterDescription& adapter : ParseAdapters(text.str(), path)) {
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

std::string UserAdaptersPath() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (configHome != nullptr && configHome[0] != '\0') {
    folder = configHome;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.config";
  }
  return folder + "/" + kSettingsFolder + "/" + kAdaptersFileName;
}

}  // namespace vestra
