#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vestra {

inline constexpr const char* kFileNotOpenedMessage = "The file was not opened ";
// The longest file name the dialog accepts; a longer one is cut to this. The
// command line opens its names whole.
inline constexpr std::size_t kFileNameLimit = 100;

// The first `limit` characters of a UTF-8 text; a character is never cut in two.
std::string FirstCharacters(const std::string& text, std::size_t limit);

// The hex file of one job, open for reading in binary (the reader does its own
// text translation). Only a readable regular file opens: a directory, a device
// or a pipe (which could block the job forever) gives kFileNotOpenedMessage.
class InputFile {
 public:
  // Throws FailureMessage(kFileNotOpenedMessage) with the name and the
  // system's reason (or "not a regular file") as its detail.
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::FILE* Stream() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace vestra
