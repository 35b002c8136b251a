#include "sim/port_choice.h"

#include <utility>

namespace vestra {

PortChoice::PortChoice(const std::string& name, Clock& clock, PicModel model,
                       FailureReport reportSaveFailure)
    : clock_(clock), model_(model), reportSaveFailure_(std::move(reportSaveFailure)) {
  Choose(name);
}

void PortChoice::Choose(const std::string& name) {
  if (!selections_.contains(name)) {
    selections_.emplace(name,
                        std::make_unique<PortSelection>(name, clock_, model_, reportSaveFailure_));
  }
  current_ = name;
}

}  // namespace vestra
