#include "job/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/failure_message.h"

namespace vestra {

namespace {

constexpr const char* kNotRegularFile = "not a regular file";

// The open stream of a readable regular file, or nullptr and the reason.
std::FILE* OpenRegularFile(const std::string& name, std::string& reason) {
  // Non-blocking so that opening a FIFO cannot hang the job; the descriptor
  // goes back to blocking once it is known to be a regular file.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = kNotRegularFile;
  } else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    reason = std::strerror(errno);
  } else if (std::FILE* file = ::fdopen(fd, "rb"); file != nullptr) {
    return file;
  } else {
    reason = std::strerror(errno);
  }
  ::close(fd);
  return nullptr;
}

}  // namespace

std::string FirstCharacters(const std::string& text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes of UTF-8 (10xxxxxx) belong to the character before.
    const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (startsCharacter && characters++ == limit) {
      return text.substr(0, i);
    }
  }
  return text;
}

InputFile::InputFile(const std::string& name) {
  std::string reason;
  file_ = OpenRegularFile(name, reason);
  if (file_ == nullptr) {
    throw FailureMessage(kFileNotOpenedMessage, name + ": " + reason);
  }
}

InputFile::~InputFile() {
  // Read only: closing cannot lose anything.
  std::fclose(file_);
}

}  // namespace vestra
