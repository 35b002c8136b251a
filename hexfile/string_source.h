#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "hexfile/char_source.h"

namespace vestra {

// The bytes of a string, untranslated.
class StringSource : public CharSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}

  int Next() override;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace vestra
