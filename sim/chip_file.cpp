#include "sim/chip_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/failure_message.h"

namespace vestra {

namespace {

[[noreturn]] void FailToRead(const std::string& path, const char* reason) {
  throw FailureMessage("The simulated chip file " + path + " could not be read: " + reason + ".");
}

[[noreturn]] void FailToSave(const std::string& path, int error) {
  throw FailureMessage("The simulated chip was not saved to " + path + ": " + std::strerror(error) +
                       ".");
}

// Writes all of `text` to `fd`, going on after a short write.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

SavedChip LoadChipFile(const std::string& path, PicModel modelIfNew) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return SavedChip::FactoryNew(modelIfNew);
    }
    FailToRead(path, std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    FailToRead(path, "not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    FailToRead(path, std::strerror(errno));
  }
  return ParseChipFile(in, path, modelIfNew);
}

void SaveChipFile(const std::string& path, const SavedChip& chip) {
  const std::string text = ChipFileText(chip);
  // Beside the file, so that the rename stays on one file system; named after
  // the process, so that two programs sharing a file never write each other's.
  const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
  // A leftover of a crashed process that had the same number goes first.
  ::unlink(temporary.c_str());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    FailToSave(path, errno);
  }
  // fsync before the rename: otherwise a power cut can leave the new name on
  // blocks never written.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    ::unlink(temporary.c_str());
    FailToSave(path, error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    FailToSave(path, error);
  }
}

}  // namespace vestra
