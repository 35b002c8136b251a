#pragma once

#include <map>
#include <memory>
#include <string>

#include "adapter/adapter_table.h"
#include "device/clock.h"
#include "device/port_connector.h"
#include "sim/port_selection.h"

namespace vestra {

// The port a front end can change while it runs (the dialog's Adapter menu),
// and how the board on it is wired: each job goes to the port and wiring chosen
// last. A port once chosen is kept, so the simulated chip keeps its memory when
// the person comes back to it.
//
// The wiring decides which levels mean "off": a board without inverting
// drivers driven with the classic board's map would get its supply and
// programming voltage at what the program takes for idle. So a port always
// goes with a wiring that fits it: the one chosen, while it fits this kind of
// port, otherwise the port's own default (parallel, ft232r).
class PortChoice final : public PortConnector {
 public:
  // `adapters` are the wirings to choose from (built-in and the person's own);
  // `wiring` the one wanted, empty for the port's default. Throws
  // FailureMessage as PortSelection does.
  PortChoice(const std::string& name, const std::string& wiring, Clock& clock, PicModel model,
             FailureReport reportSaveFailure, ProcessEndGuard& guard,
             std::vector<AdapterDescription> adapters = BuiltInAdapters());

  // Throws FailureMessage as PortSelection does, keeping the port chosen before.
  void Choose(const std::string& name);
  const std::string& Current() const { return current_; }
  // The wiring of the current port, by its adapter name. Throws FailureMessage
  // when there is no such adapter or it does not fit the port, keeping the
  // wiring as it was.
  void ChooseWiring(const std::string& adapterName);
  const std::string& CurrentWiring() const { return wiring_; }
  // The wiring the person chose last, also while the port in use takes
  // another: what is worth remembering for next time.
  const std::string& WantedWiring() const { return wanted_; }
  const std::vector<AdapterDescription>& Adapters() const { return adapters_; }
  // The chip chosen in the menu: every simulated socket, the ones chosen later
  // included, holds a chip of `model` from the next job on (see
  // PortSelection::FitChip).
  void FitChip(PicModel model);

  std::unique_ptr<Port> Connect() override { return Selected().Connector().Connect(); }
  std::unique_ptr<FrameLink> ConnectLink(Clock& clock, LineShadow& shadow) override {
    return Selected().Connector().ConnectLink(clock, shadow);
  }

 private:
  PortSelection& Selected() { return *selections_.at(Key(current_, wiring_)); }
  static std::string Key(const std::string& port, const std::string& wiring) {
    return port + '\n' + wiring;
  }
  // Makes the selection for this port and wiring if there is none yet.
  void Select(const std::string& port, const AdapterDescription& wiring);

  Clock& clock_;
  PicModel model_;
  FailureReport reportSaveFailure_;
  ProcessEndGuard& guard_;
  std::map<std::string, std::unique_ptr<PortSelection>> selections_;
  std::vector<AdapterDescription> adapters_;
  std::string current_;
  std::string wiring_;
  // The wiring the person asked for last, kept while another kind of port
  // is chosen.
  std::string wanted_;
};

}  // namespace vestra
