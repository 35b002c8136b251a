#pragma once

#include <stdexcept>
#include <string>

namespace vestra {

// A failure that ends a job: the text is shown to the user exactly as given.
// Thrown where the failure happens and caught once, at the top of the job.
class FailureMessage : public std::runtime_error {
 public:
  explicit FailureMessage(const std::string& text) : std::runtime_error(text) {}
  std::string Text() const { return what(); }
};

}  // namespace vestra
