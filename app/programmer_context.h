#pragma once

#include "adapter/ftdi_port_connector.h"
#include "device/clock.h"
#include "device/port_connector.h"
#include "job/programmer_state.h"
#include "job/stop_signals.h"
#include "sim/port_choice.h"

namespace vestra {

// What the main dialog needs from the application to run jobs: the port, the
// clock, the objects that live between jobs, and the stop signals (absent in
// tests that do not need them). All of it outlives the dialog. When `choice`
// is given it is `ports` too, and the context menu's Adapter submenu changes
// it, listing the FTDI devices that `ftdiBus` finds.
struct ProgrammerContext {
  PortConnector& ports;
  Clock& clock;
  ProgrammerState& state;
  StopSignals* stop = nullptr;
  PortChoice* choice = nullptr;
  FtdiDeviceMaker ftdiBus = {};
};

}  // namespace vestra
