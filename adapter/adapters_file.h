#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "adapter/adapter_table.h"

namespace vestra {

inline constexpr const char* kAdaptersFileName = "adapters.ini";
inline constexpr const char* kAdaptersFileDamaged = "The adapters file cannot be used.";

// The adapters a user describes, one section each:
//   [my-board]
//   interface = ftdi        (or parallel)
//   data-out = ~0           (the bit; ~ when the board inverts the line)
//   clock = ~1
//   supply = ~2
//   vpp = ~3
//   data-in = ~6
// Lines starting with # or ; are comments. Throws
// FailureMessage(kAdaptersFileDamaged) naming `fileName` and the line of the
// first fault; nothing of a damaged file is used.
std::vector<AdapterDescription> ParseAdapters(std::string_view text, const std::string& fileName);

// The built-in adapters followed by those of the file at `path`; only the
// built-in ones when the file does not exist. Throws as ParseAdapters does, and
// when the file exists but cannot be read.
std::vector<AdapterDescription> LoadAdapters(const std::string& path);

// adapters.ini in the folder the per-user settings file vestra.ini is kept in:
// $XDG_CONFIG_HOME/Lod, or ~/.config/Lod.
std::string UserAdaptersPath();

}  // namespace vestra
