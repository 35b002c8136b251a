#pragma once

#include <string>
#include <string_view>

namespace vestra {

inline constexpr const char* kFileNotWrittenMessage = "The file was not written: ";

// A file that is written whole or not at all. The text goes to a new file in
// the target's folder; Commit() flushes it to the disk and renames it over the
// target in one step. Until then the target is untouched, and an object
// destroyed without a commit (a failure, a cancel) removes its temporary file,
// so neither a cut-off file nor a stray temporary one is ever left behind.
//
// The new file gets the mode a newly created file gets (0666 less the umask,
// or the folder's default ACL); when it replaces a file, it keeps that file's
// permission bits instead. An existing target that may not be written (its
// owner's write bit clear, or no write access for this process) is refused as
// opening it for writing would be, even for root, and so is one that is not a
// regular file (a folder, a device, a pipe). A symbolic link is written
// through: the file it points to is replaced, the link stays.
//
// Every failure throws FailureMessage(kFileNotWrittenMessage + path + ": " +
// the system's reason), for example "The file was not written: /tmp/x.hex:
// Permission denied", and leaves the target as it was.
class OutputFile {
 public:
  // Creates the temporary file.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends text to the temporary file.
  void Write(std::string_view text);
  // Makes the text the target's contents. Nothing can be written after it.
  void Commit();

  const std::string& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(int error);
  [[noreturn]] void Fail(const std::string& reason);
  void Discard() noexcept;

  std::string path_;
  // The file the rename replaces: path_, or what a symbolic link there names.
  std::string target_;
  std::string tempPath_;
  int fd_ = -1;
};

}  // namespace vestra
