#pragma once

#include <map>
#include <memory>
#include <string>

#include "device/clock.h"
#include "device/port_connector.h"
#include "sim/port_selection.h"

namespace vestra {

// The port a front end can change while it runs (the dialog's Adapter menu):
// each job goes to the port chosen last. A port once chosen is kept, so the
// simulated chip keeps its memory when the person comes back to it.
class PortChoice final : public PortConnector {
 public:
  // Throws FailureMessage as PortSelection does.
  PortChoice(const std::string& name, Clock& clock, PicModel model, FailureReport reportSaveFailure,
             ProcessEndGuard& guard);

  // Throws FailureMessage as PortSelection does, keeping the port chosen before.
  void Choose(const std::string& name);
  const std::string& Current() const { return current_; }
  // The chip chosen in the menu: every simulated socket, the ones chosen later
  // included, holds a chip of `model` from the next job on (see
  // PortSelection::FitChip).
  void FitChip(PicModel model);

  std::unique_ptr<Port> Connect() override { return Selected().Connector().Connect(); }
  std::unique_ptr<FrameLink> ConnectLink(Clock& clock, LineShadow& shadow) override {
    return Selected().Connector().ConnectLink(clock, shadow);
  }

 private:
  PortSelection& Selected() { return *selections_.at(current_); }

  Clock& clock_;
  PicModel model_;
  FailureReport reportSaveFailure_;
  ProcessEndGuard& guard_;
  std::map<std::string, std::unique_ptr<PortSelection>> selections_;
  std::string current_;
};

}  // namespace vestra
