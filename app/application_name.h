#pragma once

#include <string>
#include <string_view>

namespace vestra {

// The application's name: the caption of every message box and a level of
// the settings path. It is the string table's title text 57344 when there is
// one; otherwise the executable's file name without its directory and its
// last extension ("/usr/bin/pic.exe" gives "pic", "a.b.c" gives "a.b"). A
// leading dot starts no extension (".hidden" stays ".hidden"), so that the
// name is never empty; a path without a file name gives "vestra".
//
// Pass the executable's own path (QCoreApplication::applicationFilePath()),
// or argv[0] to let a link under another name keep settings of its own.
std::string ApplicationName(std::string_view executablePath);

}  // namespace vestra
