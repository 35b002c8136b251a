#pragma once

#include <string>

#include "job/dialog_fields.h"
#include "job/job_options.h"

namespace vestra {

// What the job reads from the front end that started it: the controls where
// the person set things up, and the fields that a data exchange fills from them.
class JobControls {
 public:
  virtual ~JobControls() = default;
  // The name of the file to open, as the person set it now, which may be
  // newer than the field; a front end that limits its names has applied its
  // limit already.
  virtual std::string FileNameText() = 0;
  // Copies the controls into the fields; false when a control's value was
  // refused (the front end has already told the person why).
  virtual bool ExchangeFromControls() = 0;
  virtual const DialogFields& Fields() const = 0;
  // The chip and the extensions chosen outside the dialog's template.
  virtual JobOptions Options() const { return {}; }
  // How the person turns the whole-file reading on, for a file that the
  // program-words reading refuses because of a record the other takes.
  virtual std::string WholeFileRemedy() const { return {}; }
};

}  // namespace vestra
