#include "hexfile/text_source.h"

namespace vestra {

int TextSource::Next() {
  if (ended_) {
    return kEndOfFile;
  }
  int c = held_;
  held_ = kNothingHeld;
  if (c == kNothingHeld) {
    c = raw_.Next();
  }
  if (c == kEndOfFile || c == kCtrlZ) {
    ended_ = true;
    return kEndOfFile;
  }
  if (c == '\r') {
    const int following = raw_.Next();
    if (following == '\n') {
      return '\n';
    }
    held_ = following;
  }
  return c;
}

}  // namespace vestra
