// The application name, from the executable's path.
#include <gtest/gtest.h>

#include <string>

#include "app/application_name.h"

namespace vestra {
namespace {

TEST(ApplicationNameTest, IsTheExecutablesNameWithoutFolderAndLastExtension) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"vestra", "vestra"},
      {"/usr/bin/vestra", "vestra"},
      {"./build/default/app/vestra", "vestra"},
      {"/usr/bin/pic.exe", "pic"},
      {"pic.exe", "pic"},
      {"a.b.c", "a.b"},
      {"/opt/my tools/pic 2.x", "pic 2"},
      {"/home/ann/.local/bin/.hidden", ".hidden"},  // a leading dot starts no extension
      {".hidden.bin", ".hidden"},
      {"name.", "name"},
      {"/usr/bin/vestra.d/vestra", "vestra"},
      // Nothing to take a name from.
      {"", "vestra"},
      {"/usr/bin/", "vestra"},
      {".", "vestra"},
      {"..", "vestra"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplicationName(c.path), c.name) << '"' << c.path << '"';
  }
}

}  // namespace
}  // namespace vestra
