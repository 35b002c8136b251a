#pragma once

#include <cstdio>

#include "hexfile/char_source.h"

namespace vestra {

// The bytes of an open file, untranslated: open it in binary mode ("rb") and
// put a TextSource on top. The caller keeps the file open while this source is
// read and closes it afterwards; reading starts at the file's current position.
class FileSource : public CharSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}

  // A read error ends the stream like the end of the file: the reader then
  // fails, since it only returns after an end-of-file record.
  int Next() override;

 private:
  std::FILE* file_;
  bool ended_ = false;
};

}  // namespace vestra
