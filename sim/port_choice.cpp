#include "sim/port_choice.h"

#include <utility>

namespace vestra {

PortChoice::PortChoice(const std::string& name, Clock& clock, PicModel model,
                       FailureReport reportSaveFailure, ProcessEndGuard& guard)
    : clock_(clock),
      model_(model),
      reportSaveFailure_(std::move(reportSaveFailure)),
      guard_(guard) {
  Choose(name);
}

void PortChoice::Choose(const std::string& name) {
  if (!selections_.contains(name)) {
    selections_.emplace(
        name, std::make_unique<PortSelection>(name, clock_, model_, reportSaveFailure_, guard_));
  }
  current_ = name;
}

void PortChoice::FitChip(PicModel model) {
  model_ = model;
  for (auto& [name, selection] : selections_) {
    selection->FitChip(model);
  }
}

}  // namespace vestra
