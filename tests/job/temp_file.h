#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vestra::testing {

// A file with the given content in a fresh folder, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& content, const std::string& name = "input.hex") {
    folder_ = std::filesystem::temp_directory_path() /
              ("vestra-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(folder_);
    path_ = folder_ / name;
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { std::filesystem::remove_all(folder_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Another file in the same folder; returns its path.
  std::string Add(const std::string& name, const std::string& content) const {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::string Path() const { return path_.string(); }
  std::string Folder() const { return folder_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

}  // namespace vestra::testing
