#pragma once

#include "hexfile/char_source.h"

namespace vestra {

// Passes the characters of another source through and keeps the line number of
// the one it returned last, so that a fault found at that character can name
// its line. A line feed belongs to the line it ends; the end of the file
// counts as a character of the line it is found on.
class LineCountingSource : public CharSource {
 public:
  explicit LineCountingSource(CharSource& source) : source_(source) {}

  int Next() override;

  // 1 for the first line, also before anything has been read.
  int Line() const { return line_; }

 private:
  CharSource& source_;
  int line_ = 1;
  bool afterLineFeed_ = false;
  bool ended_ = false;
};

}  // namespace vestra
