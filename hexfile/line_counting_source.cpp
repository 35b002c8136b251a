#include "hexfile/line_counting_source.h"

namespace vestra {

int LineCountingSource::Next() {
  if (ended_) {
    return kEndOfFile;
  }
  const int c = source_.Next();
  if (afterLineFeed_) {
    ++line_;
    afterLineFeed_ = false;
  }
  ended_ = c == kEndOfFile;
  afterLineFeed_ = c == '\n';
  return c;
}

}  // namespace vestra
