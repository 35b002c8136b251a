#pragma once

#include "job/job_controls.h"

namespace vestra {

// The command line's settings as the job reads them: fixed for the run, so
// the "controls" and the fields are one and the same.
class CliControls final : public JobControls {
 public:
  CliControls(DialogFields fields, JobOptions options)
      : fields_(std::move(fields)), options_(options) {}
  std::string FileNameText() override { return fields_.fileName; }
  bool ExchangeFromControls() override { return true; }
  const DialogFields& Fields() const override { return fields_; }
  JobOptions Options() const override { return options_; }
  std::string WholeFileRemedy() const override {
    return "vestra-cli reads the whole file, this record included, without --code-only";
  }

 private:
  DialogFields fields_;
  JobOptions options_;
};

}  // namespace vestra
