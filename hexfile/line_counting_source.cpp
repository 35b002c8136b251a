#include "hexfile/line_counting_source.h"

namespace vestra {

int LineCountingSource::Next() {
  if (ended_) {
    return kEndOfFile;
  }
  const int c = source_.Next();
  if (afterLineEnd_) {
    ++line_;
  }
  ended_ = c == kEndOfFile;
  afterLineEnd_ = c == '\n' || c == '\r';
  return c;
}

}  // namespace vestra
