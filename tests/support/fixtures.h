#pragma once

#include <string>

namespace vestra::testing {

// The path of a file in tests/fixtures, wherever the test runs from.
inline std::string FixturePath(const std::string& name) {
  return std::string(VESTRA_FIXTURES_DIR) + "/" + name;
}

}  // namespace vestra::testing
