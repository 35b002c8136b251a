#include "app/application_name.h"

#include <filesystem>

#include "resources/string_table.h"

namespace vestra {

namespace {

constexpr unsigned kApplicationTitleText = 57344;

}  // namespace

std::string ApplicationName(std::string_view executablePath) {
  if (const std::string_view title = StringTableText(kApplicationTitleText); !title.empty()) {
    return std::string(title);
  }
  // stem() drops the last extension and treats a leading dot as part of the name.
  const std::filesystem::path fileName = std::filesystem::path(executablePath).filename();
  if (fileName.empty() || fileName == "." || fileName == "..") {
    return "vestra";
  }
  return fileName.stem().string();
}

}  // namespace vestra
