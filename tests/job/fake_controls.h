#pragma once

#include "job/job_controls.h"

namespace vestra::testing {

// The dialog as the job sees it: `controls` is what the widgets show, `fields`
// what the last exchange took from them.
struct FakeControls final : JobControls {
  std::string FileNameText() override { return controls.fileName; }
  bool ExchangeFromControls() override {
    ++exchanges;
    fields = controls;
    return true;
  }
  const DialogFields& Fields() const override { return fields; }
  JobOptions Options() const override { return options; }
  std::string WholeFileRemedy() const override { return remedy; }

  DialogFields controls;
  DialogFields fields;
  JobOptions options;
  std::string remedy;
  int exchanges = 0;
};

}  // namespace vestra::testing
