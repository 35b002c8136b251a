#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vestra {

// A failure that ends a job: the text is shown to the user exactly as given.
// Thrown where the failure happens and caught once, at the top of the job.
//
// The text names the failure and never changes; the detail, when there is one,
// says where and what (an address and the words involved, a line of the file,
// the adapter reading that failed) and may run over several lines. Front ends
// show it beside the text, never in its place.
class FailureMessage : public std::runtime_error {
 public:
  explicit FailureMessage(const std::string& text, std::string detail = {})
      : std::runtime_error(text), detail_(std::move(detail)) {}
  std::string Text() const { return what(); }
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

}  // namespace vestra
