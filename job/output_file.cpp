#include "job/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/failure_message.h"

namespace vestra {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr const char* kNotRegularFileReason = "Not a regular file";
// Enough tries that only a folder full of our own leftovers can exhaust them.
constexpr int kNameAttempts = 100;

// What a symbolic link at `path` finally names; `path` itself when it is no
// link or when the link leads nowhere (the link is then replaced, as an
// ordinary file would be).
std::string ResolvedTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    return path;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return path;
  }
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)), target_(ResolvedTarget(path_)) {
  struct stat existing {};
  const bool replacing = ::stat(target_.c_str(), &existing) == 0;
  if (replacing) {
    if (S_ISDIR(existing.st_mode)) {
      Fail(EISDIR);
    }
    // A device or a pipe would be replaced by a file, not written to.
    if (!S_ISREG(existing.st_mode)) {
      Fail(kNotRegularFileReason);
    }
    if ((existing.st_mode & S_IWUSR) == 0 ||
        ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      Fail(EACCES);
    }
  }

  // Created with O_EXCL and mode 0666 rather than by mkstemp, whose 0600 would
  // have to be widened by the umask, which can only be read by changing it
  // for the whole process.
  const std::string folder = FolderOf(target_);
  std::random_device seed;
  std::mt19937 random(seed());
  static constexpr char kNameCharacters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameCharacters - 2);
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    std::string name = folder + "/.vestra-";
    for (int i = 0; i < 8; ++i) {
      name += kNameCharacters[pick(random)];
    }
    name += ".tmp";
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      tempPath_ = std::move(name);
    } else if (errno != EEXIST) {
      Fail(errno);
    }
  }
  if (fd_ < 0) {
    Fail(EEXIST);
  }
  if (replacing && ::fchmod(fd_, existing.st_mode & kPermissionBits) != 0) {
    Fail(errno);
  }
}

OutputFile::~OutputFile() {
  Discard();
}

void OutputFile::Write(std::string_view text) {
  if (fd_ < 0) {
    throw std::logic_error("OutputFile written after it was closed");
  }
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(errno);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void OutputFile::Commit() {
  if (fd_ < 0) {
    throw std::logic_error("OutputFile committed after it was closed");
  }
  // The data reaches the disk before the name does, so that a crash leaves
  // either the old file or the whole new one under the target's name.
  if (::fsync(fd_) != 0) {
    Fail(errno);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(errno);
  }
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
  }
  tempPath_.clear();
}

void OutputFile::Fail(int error) {
  Fail(std::generic_category().message(error));
}

void OutputFile::Fail(const std::string& reason) {
  Discard();
  throw FailureMessage(kFileNotWrittenMessage + path_ + ": " + reason);
}

void OutputFile::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    // Nothing is left to tell: the target was never touched, and a temporary
    // file that cannot be removed is one the folder no longer lets us reach.
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}

}  // namespace vestra
