#pragma once

#include <string_view>

namespace vestra {

// The application's string table: texts looked up by numeric id. An id
// without a text gives an empty text, which callers treat as "none" (the
// progress window's title 104 and the application title 57344 have none).
inline std::string_view StringTableText(unsigned id) {
  switch (id) {
    case 101:
      return "&About Vestra...";
    default:
      return {};
  }
}

}  // namespace vestra
