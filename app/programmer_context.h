#pragma once

#include <functional>

#include "adapter/ftdi_port_connector.h"
#include "device/chip_table.h"
#include "device/clock.h"
#include "device/port_connector.h"
#include "job/programmer_state.h"
#include "job/stop_signals.h"
#include "sim/port_choice.h"

namespace vestra {

class SettingsStore;

// What the main dialog needs from the application to run jobs: the port, the
// clock, the objects that live between jobs, and the stop signals (absent in
// tests that do not need them), who wants to know the chip the person chose
// (the simulated socket, which follows it), and the per-user settings the
// dialog's windows keep their places in (absent in tests). All of it outlives
// the dialog. When `choice` is given it is `ports` too, and the context menu's
// Adapter submenu changes it, listing the FTDI devices that `ftdiBus` finds.
struct ProgrammerContext {
  PortConnector& ports;
  Clock& clock;
  ProgrammerState& state;
  StopSignals* stop = nullptr;
  std::function<void(const ChipDescription&)> chipChosen;
  const SettingsStore* store = nullptr;
  PortChoice* choice = nullptr;
  FtdiDeviceMaker ftdiBus = {};
};

}  // namespace vestra
