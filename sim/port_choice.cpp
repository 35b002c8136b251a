#include "sim/port_choice.h"

#include <utility>

#include "adapter/adapter_choice.h"

namespace vestra {

PortChoice::PortChoice(const std::string& name, const std::string& wiring, Clock& clock,
                       PicModel model, FailureReport reportSaveFailure, ProcessEndGuard& guard,
                       std::vector<AdapterDescription> adapters)
    : clock_(clock),
      model_(model),
      reportSaveFailure_(std::move(reportSaveFailure)),
      guard_(guard),
      adapters_(std::move(adapters)),
      wanted_(wiring) {
  Choose(name);
}

void PortChoice::Select(const std::string& port, const AdapterDescription& wiring) {
  const std::string key = Key(port, wiring.name);
  if (!selections_.contains(key)) {
    selections_.emplace(key, std::make_unique<PortSelection>(
                                 port, clock_, model_, reportSaveFailure_, guard_, wiring.pins));
  }
  current_ = port;
  wiring_ = wiring.name;
}

void PortChoice::Choose(const std::string& name) {
  const AdapterDescription* wanted = FindAdapter(adapters_, wanted_);
  const bool fits = wanted != nullptr && AdapterFitsPort(name, *wanted);
  Select(name, fits ? *wanted : ChooseAdapter(name, "", adapters_));
}

void PortChoice::ChooseWiring(const std::string& adapterName) {
  Select(current_, ChooseAdapter(current_, adapterName, adapters_));
  wanted_ = adapterName;
}

void PortChoice::FitChip(PicModel model) {
  model_ = model;
  for (auto& [name, selection] : selections_) {
    selection->FitChip(model);
  }
}

}  // namespace vestra
