#pragma once

#include "hexfile/char_source.h"

namespace vestra {

// Passes the characters of another source through and keeps the line number of
// the one it returned last, so that a fault found at that character can name
// its line. A line feed ends a line, and so does a carriage return standing
// alone (files from old Macintosh editors; the text layer has already made a
// CR LF pair one line feed). A line end belongs to the line it ends; the end
// of the file counts as a character of the line it is found on.
class LineCountingSource : public CharSource {
 public:
  explicit LineCountingSource(CharSource& source) : source_(source) {}

  int Next() override;

  // 1 for the first line, also before anything has been read.
  int Line() const { return line_; }

 private:
  CharSource& source_;
  int line_ = 1;
  bool afterLineEnd_ = false;
  bool ended_ = false;
};

}  // namespace vestra
