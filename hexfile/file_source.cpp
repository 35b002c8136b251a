#include "hexfile/file_source.h"

namespace vestra {

int FileSource::Next() {
  if (ended_) {
    return kEndOfFile;
  }
  const int c = std::fgetc(file_);
  if (c == EOF) {
    ended_ = true;
    return kEndOfFile;
  }
  return c;
}

}  // namespace vestra
