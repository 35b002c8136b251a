#include "job/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device/failure_message.h"

namespace vestra {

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
  // Non-blocking so that opening a FIFO cannot hang the job; the descriptor
  // goes back to blocking once it is known to be a regular file.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    throw FailureMessage(kFileNotOpenedMessage);
  }
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    throw FailureMessage(kFileNotOpenedMessage);
  }
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) {
    ::close(fd);
    throw FailureMessage(kFileNotOpenedMessage);
  }
}

InputFile::~InputFile() {
  // Read only: closing cannot lose anything.
  std::fclose(file_);
}

}  // namespace vestra
